/*
 * Packs a descriptor matrix's finite rows together, or shares the matrix's data when nothing needs
 * dropping or packing.
 */
#include "matching/finite_rows.h"

#include <algorithm>
#include <cmath>

FiniteRows::FiniteRows(const cv::Mat& descriptors) {
  if (descriptors.depth() != CV_32F) {  // integers are always finite
    rows_ = descriptors.isContinuous() ? descriptors : descriptors.clone();
    return;
  }
  for (int row = 0; row < descriptors.rows; ++row) {
    const float* values = descriptors.ptr<float>(row);
    if (std::all_of(values, values + descriptors.cols, [](float v) { return std::isfinite(v); })) {
      originalRows_.push_back(row);
    }
  }
  // A matrix with gaps between its rows is copied even if all are finite, as rows_ must be
  // continuous.
  if (static_cast<int>(originalRows_.size()) == descriptors.rows && descriptors.isContinuous()) {
    rows_ = descriptors;
    // Emptied so that originalRow returns its argument unchanged.
    originalRows_.clear();
    return;
  }
  rows_.create(static_cast<int>(originalRows_.size()), descriptors.cols, CV_32F);
  for (int row = 0; row < rows_.rows; ++row) descriptors.row(originalRows_[row]).copyTo(rows_.row(row));
}
