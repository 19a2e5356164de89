#pragma once

#include <opencv2/core.hpp>

// Keypoints closer than this many pixels to any image edge are removed, so
// that the 7x7 patch around every remaining keypoint lies inside the image.
constexpr int borderMargin = 3;

// Answers whether a keypoint lies within borderMargin of the border of the
// image it was found in, and reports every keypoint it rejects on the
// feature console (standard output). The keypoint position is truncated
// toward zero before the test.
class BorderPredicate {
 public:
  // image must outlive the predicate; only its size is read.
  explicit BorderPredicate(const cv::Mat& image) : image(&image) {}

  // True when keypoint is to be removed; prints
  // "DEBUG: removing keypoint: [x, y]" for it.
  bool operator()(cv::KeyPoint keypoint) const;

 private:
  const cv::Mat* image;
};
