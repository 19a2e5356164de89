#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

// Grey images of random texture that holds neither 0 nor 255, so that
// black and white marks always stand out from it.
inline cv::Mat texturedImage(int rows, int cols, uint64_t seed) {
  cv::Mat image(rows, cols, CV_8UC1);
  cv::RNG rng(seed);
  rng.fill(image, cv::RNG::UNIFORM, 20, 230);
  return image;
}

inline bool samePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}
