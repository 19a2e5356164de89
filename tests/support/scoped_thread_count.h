#pragma once

// OpenCV's thread count is global: a test or benchmark that changes it sets it
// through this guard, so that the count before comes back however the scope
// is left (a failed assertion returns early).

#include <opencv2/core/utility.hpp>

// Uses threads OpenCV threads while it lives (cv::setNumThreads: -1 for
// OpenCV's default), then restores the count it found.
class ScopedThreadCount {
 public:
  explicit ScopedThreadCount(int threads) : saved(cv::getNumThreads()) { cv::setNumThreads(threads); }
  ~ScopedThreadCount() { cv::setNumThreads(saved); }
  ScopedThreadCount(const ScopedThreadCount&) = delete;
  ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;

 private:
  int saved;
};
