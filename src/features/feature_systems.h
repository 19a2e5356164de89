#pragma once

#include <memory>

#include "features/feature_system.h"

// The pipelines' own constructors, for createFeatureSystem; each class lives
// in its own file and is seen only through FeatureSystem.

// Which measure the corner detector ranks corners by: the only difference
// between the HARRIS and the KLT system.
enum class CornerMeasure { harris, minEigenvalue };

// GFTT corners ranked by measure, 7x7 patch descriptor.
std::unique_ptr<FeatureSystem> createCornerSystem(CornerMeasure measure);

// OpenCV's SIFT as detector and extractor.
std::unique_ptr<FeatureSystem> createSiftSystem();

// Our SURF as detector and extractor.
std::unique_ptr<FeatureSystem> createSurfSystem();
