#pragma once

// SURF descriptor (Bay et al., CVIU 2008, section 4.2), computed as the
// reference SURF computes it as far as its descriptors show.
//
// With s = 1.2 * size / 9 (size in whole pixels, as detected): the window of
// side 21s centred on the keypoint and turned to its angle is sampled at
// floor(21s) x floor(21s) whole pixels of its own frame (bilinear
// interpolation rounded to 8 bits, the image's border pixels repeated
// outside it) and averaged into 21 x 21 equal cells, again rounded to 8 bits.
// Differences of two by two neighbouring cells give 20 x 20 Haar responses
// of side 2s in the window's frame (du along the keypoint's direction, dv
// across it), weighted by a Gaussian of sigma 3.3s centred on the keypoint;
// they form 4 x 4 sub-regions of 5 x 5, row by row of the window. Per
// sub-region:
// - 64 values: sum du, sum |du|, sum dv, sum |dv|;
// - 128 values (extended): sum du, sum |du| where dv >= 0, the same where
//   dv < 0, then sum dv, sum |dv| where du >= 0, the same where du < 0.
// The vector is scaled to unit length.
//
// Where this parts from the paper: the paper takes Haar wavelets of side 2s
// at 20 x 20 points s apart, on the integral image, and does not fix the
// order of the extended sums. The reference's descriptors show the order
// above and the responses of a resampled, turned 8-bit patch: the paper's
// wavelets at the nearest pixels leave its region sums 10% away, the same
// blended between pixels 4%, the patch without the rounding 1%; with it,
// the descriptors of the reference's keypoints lie 0.003 (median L2) from
// its own on the photographs we measured.
//
// Where this parts from the reference: cells 5 pixels wide or wider (s >= 5)
// are averaged from samples 2, 4, ... pixels apart of the image halved by
// 2 x 2 means as often, rather than from every pixel; the descriptor costs
// two thirds, and 0.985 of the reference's descriptors stay within 0.2 of
// ours rather than 0.995 (descriptor.cc).

#include <vector>

#include <opencv2/core.hpp>

constexpr int kSurfDescriptorSize = 64;
constexpr int kSurfExtendedDescriptorSize = 128;

// One row per keypoint (its angle in degrees, as cv::KeyPoint has it), in
// parallel; descriptors must be keypoints.size() x
// (64 or 128), CV_32F.
void computeSurfDescriptors(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keypoints, bool extended,
                            cv::Mat& descriptors);
