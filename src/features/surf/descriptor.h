#pragma once

// SURF descriptor (Bay et al., CVIU 2008, section 4.2).
//
// With s = 1.2 * size / 9: a square window of side 20s centred on the
// keypoint and turned to its angle is divided into 4 x 4 sub-regions of
// 5 x 5 samples each, spaced s apart. At each sample, Haar wavelet responses
// of side 2s are taken along the image axes and turned into the window's
// frame (du along the keypoint's direction, dv across it), then weighted by a
// Gaussian of sigma 3.3s centred on the keypoint. Per sub-region, row by row
// of the window:
// - 64 values: sum du, sum |du|, sum dv, sum |dv|;
// - 128 values (extended): sum du, sum |du| where dv >= 0, the same where
//   dv < 0, then sum dv, sum |dv| where du >= 0, the same where du < 0 (the
//   reference's order; the paper does not fix one).
// The vector is scaled to unit length.

#include <opencv2/core.hpp>

#include "features/surf/box_filters.h"

constexpr int kSurfDescriptorSize = 64;
constexpr int kSurfExtendedDescriptorSize = 128;

// Writes the descriptor of keypoint (its angle in degrees, as cv::KeyPoint
// has it) into descriptor, which holds 64 or 128 floats.
void computeSurfDescriptor(const SurfIntegralImage& integral, const cv::KeyPoint& keypoint, bool extended,
                           float* descriptor);

// One row per keypoint, in parallel; descriptors must be keypoints.size() x
// (64 or 128), CV_32F.
void computeSurfDescriptors(const SurfIntegralImage& integral, const std::vector<cv::KeyPoint>& keypoints,
                            bool extended, cv::Mat& descriptors);
