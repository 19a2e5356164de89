#pragma once

// Dominant orientation of a SURF keypoint (Bay et al., CVIU 2008, section 4.1).
//
// With s = 1.2 * size / 9 the keypoint's Gaussian scale: Haar wavelet
// responses of side 4s at the points of a grid of step s within a radius of
// 6s around the keypoint, weighted by a Gaussian of sigma 2s centred on it. A
// window of angle pi/3 slides around the circle of response directions; the
// longest sum of the responses within one window gives the orientation.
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
