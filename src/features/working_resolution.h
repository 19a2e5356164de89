#pragma once

#include <memory>

#include <opencv2/core.hpp>

#include "features/feature_system.h"

// Features of a large photograph computed on a copy scaled down to a
// working size, with their keypoints in the photograph's own pixels.
//
// Keypoints grow with the area, and SIFT's scale space of one image at
// double size takes about 240 MB per megapixel, so a 24-megapixel
// photograph takes seconds and gigabytes at its own size. The copy is made
// with area interpolation (the average of the pixels each copy pixel
// covers, free of aliasing); positions map back through pixel centres,
// x = (x' + 0.5) / s - 0.5 with s the copy's size over the photograph's
// along that axis, and sizes by the mean of the two factors. Everything
// drawn and measured afterwards (views, evidence, ground truth) is in the
// photograph's pixels.

// The size, in the aspect of size, of at most maxPixels pixels; size itself
// when it is no larger.
cv::Size workingSize(cv::Size size, double maxPixels);

// system computing on copies of at most maxPixels pixels of every larger
// image, and on the image itself otherwise.
std::unique_ptr<FeatureSystem> atWorkingResolution(std::unique_ptr<FeatureSystem> system, double maxPixels);
