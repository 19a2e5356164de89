#pragma once

#include <vector>

#include <opencv2/core.hpp>

// Which corner measure the GFTT detector ranks corners by.
enum class CornerMeasure { harris, minEigenvalue };

// Replaces keypoints by the corners OpenCV's GFTT detector finds in image
// with the settings the corner systems share; no border filtering. An empty
// image has no corners.
void detectCorners(const cv::Mat& image, CornerMeasure measure, std::vector<cv::KeyPoint>& keypoints);
