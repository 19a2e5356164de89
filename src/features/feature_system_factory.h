#pragma once

#include <memory>

#include "features/feature_system.h"

// A new system of feature system index 0..3 (HarrisSystem, KLTSystem,
// SiftSystem, SurfSystem); null for any other index.
std::unique_ptr<FeatureSystem> createFeatureSystem(int index);
