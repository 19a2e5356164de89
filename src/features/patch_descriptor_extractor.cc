#include "features/patch_descriptor_extractor.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int patchRadius = PatchDescriptorExtractor::patchSide / 2;

bool patchInsideImage(const cv::Mat& image, int x, int y) {
  return x - patchRadius >= 0 && x + patchRadius < image.cols && y - patchRadius >= 0 &&
         y + patchRadius < image.rows;
}

// Fills row with the patch around (x, y), stretched from its own [min, max]
// to [0, 1]; a flat patch divides 0 by 0 and leaves NaN everywhere.
void describePatch(const cv::Mat& image, int x, int y, float* row) {
  const int channels = image.channels();
  uchar patch[PatchDescriptorExtractor::descriptorSize];
  int count = 0;
  for (int dy = -patchRadius; dy <= patchRadius; ++dy) {
    const uchar* imageRow = image.ptr<uchar>(y + dy);
    for (int dx = -patchRadius; dx <= patchRadius; ++dx) {
      patch[count++] = imageRow[(x + dx) * channels];
    }
  }
  const uchar min = *std::min_element(patch, patch + count);
  const uchar max = *std::max_element(patch, patch + count);
  const float range = static_cast<float>(max - min);
  for (int c = 0; c < count; ++c) {
    row[c] = static_cast<float>(patch[c] - min) / range;
  }
}

}  // namespace

void PatchDescriptorExtractor::compute(const cv::Mat& image,
                                       const std::vector<cv::KeyPoint>& keypoints,
                                       cv::Mat& descriptors) const {
  CV_Assert(image.empty() || image.depth() == CV_8U);  // grey levels are read as bytes
  // A fresh buffer, so that no matrix sharing the old one sees it change.
  descriptors = cv::Mat(static_cast<int>(keypoints.size()), descriptorSize, CV_32F);
  for (int r = 0; r < descriptors.rows; ++r) {
    const cv::KeyPoint& keypoint = keypoints[r];
    const int x = static_cast<int>(keypoint.pt.x);
    const int y = static_cast<int>(keypoint.pt.y);
    float* row = descriptors.ptr<float>(r);
    if (patchInsideImage(image, x, y)) {
      describePatch(image, x, y, row);
    } else {
      std::fill(row, row + descriptorSize, std::numeric_limits<float>::quiet_NaN());
    }
  }
}
