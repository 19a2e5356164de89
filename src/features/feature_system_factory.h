#pragma once

#include <memory>

#include "features/feature_system.h"

// A new system of feature system index 0..3 (HARRIS, KLT, SIFT, SURF; see
// featureSystemName); null for any other index.
std::unique_ptr<FeatureSystem> createFeatureSystem(int index);
