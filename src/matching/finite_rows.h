#pragma once

#include <vector>

#include <opencv2/core.hpp>

// FLANN can cope only with finite descriptors: a row with a NaN or infinite
// element (the patch descriptor of a flat patch) corrupts its kd-trees or
// fails its search. Matching therefore works on the finite rows alone and
// maps their row numbers back.
//
// The finite rows of a descriptor matrix, continuous, in their order, with
// the row number each had in the matrix.
class FiniteRows {
 public:
  // descriptors: one row per keypoint; every row of integers is finite.
  explicit FiniteRows(const cv::Mat& descriptors);

  const cv::Mat& rows() const { return rows_; }
  int originalRow(int row) const { return originalRows_.empty() ? row : originalRows_[row]; }

 private:
  cv::Mat rows_;
  // Empty when rows_ is the matrix itself.
  std::vector<int> originalRows_;
};

