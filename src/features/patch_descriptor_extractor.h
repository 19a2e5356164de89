#pragma once

#include <vector>

#include <opencv2/core.hpp>

// The descriptor of the corner systems: the grey levels of the 7x7 patch
// centred on a keypoint, stretched so that the darkest pixel of the patch is
// 0 and the brightest 1.
//
// Conventions: the keypoint position is truncated toward zero to a pixel
// (x, y); element 7 * (dy + 3) + (dx + 3) of a row holds pixel (x + dx, y + dy)
// for dx, dy in -3..3, so element 0 is the top-left pixel of the patch,
// element 24 the keypoint's own pixel and element 48 the bottom-right one.
// Rows are CV_32F, one per keypoint, in list order.
//
// Rows of NaN: a flat patch (all pixels alike) has no range to stretch and
// gives 0 / 0 in every element; the matcher relies on such rows never
// matching. A keypoint whose patch would leave the image gets a NaN row too,
// so that rows and keypoints stay in step without reading outside the image.
class PatchDescriptorExtractor {
 public:
  // Side of the square patch and length of a descriptor row.
  static constexpr int patchSide = 7;
  static constexpr int descriptorSize = patchSide * patchSide;

  // image: 8-bit, any channel count (the first channel is read).
  // descriptors becomes a newly allocated keypoints.size() x 49 matrix.
  void compute(const cv::Mat& image, const std::vector<cv::KeyPoint>& keypoints,
               cv::Mat& descriptors) const;
};
