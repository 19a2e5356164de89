// The patch descriptor of the corner systems: the grey levels of the 7x7
// patch centred on a keypoint, stretched so that the darkest pixel of the
// patch is 0 and the brightest 1, which makes rows alike under any change of
// brightness and contrast a * I + b with a > 0. Rows compare by Euclidean
// distance (defaultNorm), as the FLANN kd-tree of the matcher measures them.
//
// Parameter: patchSide = 7, so a row holds 49 values.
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
  uchar patch[PatchDescriptorExtractor::descriptorLength];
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

cv::Ptr<PatchDescriptorExtractor> PatchDescriptorExtractor::create() {
  return cv::makePtr<PatchDescriptorExtractor>();
}

void PatchDescriptorExtractor::compute(cv::InputArray imageArray, std::vector<cv::KeyPoint>& keypoints,
                                       cv::OutputArray descriptorArray) {
  const cv::Mat image = imageArray.getMat();
  CV_Assert(image.empty() || image.depth() == CV_8U);  // grey levels are read as bytes
  if (!descriptorArray.needed()) return;
  descriptorArray.release();  // a fresh buffer below
  descriptorArray.create(static_cast<int>(keypoints.size()), descriptorLength, CV_32F);
  cv::Mat descriptors = descriptorArray.getMat();
  for (int r = 0; r < descriptors.rows; ++r) {
    const cv::KeyPoint& keypoint = keypoints[r];
    const int x = static_cast<int>(keypoint.pt.x);
    const int y = static_cast<int>(keypoint.pt.y);
    float* row = descriptors.ptr<float>(r);
    if (patchInsideImage(image, x, y)) {
      describePatch(image, x, y, row);
    } else {
      std::fill(row, row + descriptorLength, std::numeric_limits<float>::quiet_NaN());
    }
  }
}

void PatchDescriptorExtractor::detectAndCompute(cv::InputArray image, cv::InputArray,
                                                std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors,
                                                bool useProvidedKeypoints) {
  if (!useProvidedKeypoints) {
    CV_Error(cv::Error::StsNotImplemented, "the patch descriptor describes given keypoints; it detects none");
  }
  compute(image, keypoints, descriptors);
}
