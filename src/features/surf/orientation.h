#pragma once

// Dominant orientation of a SURF keypoint (Bay et al., CVIU 2008, section
// 4.1), computed as the reference SURF computes it; on the photographs we
// measured, its angles and these agree to float rounding.
//
// With s = 1.2 * size / 9 the keypoint's Gaussian scale (size as reported,
// in whole pixels): Haar wavelet responses of side 2 * round(2s) at the grid
// points (i, j) s apart with i^2 + j^2 <= 36 around the keypoint (a wavelet
// placed on whole pixels, nearest to centring it there, and left out where
// it does not lie wholly inside the image), weighted by a Gaussian of sigma
// 2.5s centred on the keypoint. Windows of a sixth of a turn centred every
// 5 degrees sum the responses whose direction, in whole degrees, lies less
// than 30 degrees from their centre; the longest sum gives the orientation,
// the first one in order of centre on a tie.
//
// Where this parts from the paper: the paper weights with sigma 2s and
// slides its window continuously; the reference weights with 2.5s (2s
// turns 12% of its angles on aero1 more than 5 degrees away) and uses the
// discrete windows above. Directions are cv::fastAtan2's, which lies
// within 0.01 degrees of the true arctangent: the reference's angles equal
// it to 1e-6 degrees and differ from the true arctangent by up to 0.01.
//
// Angles are in degrees, 0 <= angle < 360, measured from the x axis towards
// the y axis in image coordinates (y down, so clockwise on screen), as
// cv::KeyPoint::angle is.

#include <vector>

#include <opencv2/core.hpp>

#include "features/surf/box_filters.h"

// Gaussian scale of a SURF keypoint of the given size (filter side).
inline float surfScale(float size) { return 1.2f * size / 9.0f; }

float surfOrientation(const SurfIntegralImage& integral, const cv::KeyPoint& keypoint);

// Sets the angle of every keypoint that has none (angle < 0 or NaN), in
// parallel.
void assignMissingSurfOrientations(const SurfIntegralImage& integral, std::vector<cv::KeyPoint>& keypoints);
