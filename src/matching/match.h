#pragma once

#include <opencv2/core.hpp>

// One candidate correspondence: a keypoint of the first (row) image and its
// nearest neighbour in the second (column) image, each in its own image's
// pixel coordinates.
struct Match {
  Match(const cv::Point2f& first, const cv::Point2f& second) : pt1(first), pt2(second) {}

  cv::Point2f pt1;
  cv::Point2f pt2;
};
