#include "features/surf/descriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "features/surf/orientation.h"

namespace {

// Sub-regions along each side of the window.
constexpr int kRegionsPerSide = 4;
// Responses along each side of a sub-region.
constexpr int kSamplesPerRegion = 5;
constexpr int kSamplesPerSide = kRegionsPerSide * kSamplesPerRegion;
// The patch has one sample more per side than there are responses: each
// response is a difference of two by two neighbouring samples.
constexpr int kPatchSide = kSamplesPerSide + 1;
// Sigma of the Gaussian weighting the responses, in units of s.
constexpr float kWeightSigma = 3.3f;

// Gaussian weight of response (a, b) of the window, row-major.
const std::array<float, kSamplesPerSide * kSamplesPerSide>& responseWeights() {
  static const auto weights = [] {
    std::array<float, kSamplesPerSide * kSamplesPerSide> result{};
    for (int b = 0; b < kSamplesPerSide; ++b) {
      for (int a = 0; a < kSamplesPerSide; ++a) {
        const float u = a - (kSamplesPerSide - 1) / 2.0f;
        const float v = b - (kSamplesPerSide - 1) / 2.0f;
        result[b * kSamplesPerSide + a] = std::exp(-(u * u + v * v) / (2 * kWeightSigma * kWeightSigma));
      }
    }
    return result;
  }();
  return weights;
}

// Grey level at a real position by bilinear interpolation, rounded to 8
// bits; outside the image the border's pixels repeat.
uint8_t bilinearClamped(const cv::Mat& grey, float x, float y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int xx, int yy) {
    return static_cast<float>(
        grey.at<uint8_t>(std::min(std::max(yy, 0), grey.rows - 1), std::min(std::max(xx, 0), grey.cols - 1)));
  };
  return cv::saturate_cast<uint8_t>((1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                                    fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1)));
}

// The same where the four pixels lie inside the image.
inline uint8_t bilinearInside(const uint8_t* origin, size_t stride, float x, float y) {
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const float fx = x - x0, fy = y - y0;
  const uint8_t* p = origin + y0 * stride + x0;
  return cv::saturate_cast<uint8_t>((1 - fy) * ((1 - fx) * p[0] + fx * p[1]) +
                                    fy * ((1 - fx) * p[stride] + fx * p[stride + 1]));
}

// The window turned to the keypoint's angle: floor(21s) whole pixels of its
// own frame on each side, 8-bit, then averaged into kPatchSide x kPatchSide
// 8-bit cells (cv::resize's INTER_AREA: exact block means rounded half up
// where the side divides, overlap-weighted means rounded otherwise).
cv::Mat samplePatch(const cv::Mat& grey, const cv::KeyPoint& keypoint, float cosine, float sine) {
  const float s = surfScale(keypoint.size);
  const int extent = std::max(kPatchSide, static_cast<int>(kPatchSide * s));
  const float origin = -(extent - 1) / 2.0f;
  // Every sample lies within this distance of the keypoint; inside the
  // image by more than that (and a pixel for the interpolation), no sample
  // needs the border repeated.
  const float reach = -origin * 1.41421357f + 2;
  const bool inside = keypoint.pt.x - reach >= 0 && keypoint.pt.y - reach >= 0 &&
                      keypoint.pt.x + reach <= grey.cols - 1 && keypoint.pt.y + reach <= grey.rows - 1;
  cv::Mat window(extent, extent, CV_8U);
  for (int v = 0; v < extent; ++v) {
    uint8_t* out = window.ptr<uint8_t>(v);
    const float b = origin + v;
    const float rowX = keypoint.pt.x - sine * b, rowY = keypoint.pt.y + cosine * b;
    for (int u = 0; u < extent; ++u) {
      const float a = origin + u;
      const float x = rowX + cosine * a, y = rowY + sine * a;
      out[u] = inside ? bilinearInside(grey.data, grey.step, x, y) : bilinearClamped(grey, x, y);
    }
  }
  if (extent == kPatchSide) return window;
  cv::Mat patch;
  cv::resize(window, patch, cv::Size(kPatchSide, kPatchSide), 0, 0, cv::INTER_AREA);
  return patch;
}

}  // namespace

void computeSurfDescriptor(const cv::Mat& grey, const cv::KeyPoint& keypoint, bool extended, float* descriptor) {
  const float radians = static_cast<float>(keypoint.angle * CV_PI / 180);
  const float cosine = std::cos(radians), sine = std::sin(radians);
  const cv::Mat patch = samplePatch(grey, keypoint, cosine, sine);

  const auto& weights = responseWeights();
  const int length = extended ? kSurfExtendedDescriptorSize : kSurfDescriptorSize;
  std::fill(descriptor, descriptor + length, 0.0f);
  for (int b = 0; b < kSamplesPerSide; ++b) {
    for (int a = 0; a < kSamplesPerSide; ++a) {
      const uint8_t* upper = patch.ptr<uint8_t>(b) + a;
      const uint8_t* lower = patch.ptr<uint8_t>(b + 1) + a;
      const float weight = weights[b * kSamplesPerSide + a];
      // Along the keypoint's direction and across it, in the window's frame.
      const float du = weight * static_cast<float>(upper[1] + lower[1] - upper[0] - lower[0]);
      const float dv = weight * static_cast<float>(lower[0] + lower[1] - upper[0] - upper[1]);
      const int region = (b / kSamplesPerRegion) * kRegionsPerSide + a / kSamplesPerRegion;
      if (extended) {
        // Each half's sum and sum of magnitudes side by side, the half of
        // positive responses first.
        float* values = descriptor + 8 * region;
        const int acrossHalf = dv >= 0 ? 0 : 2;
        const int alongHalf = du >= 0 ? 4 : 6;
        values[acrossHalf] += du;
        values[acrossHalf + 1] += std::abs(du);
        values[alongHalf] += dv;
        values[alongHalf + 1] += std::abs(dv);
      } else {
        float* values = descriptor + 4 * region;
        values[0] += du;
        values[1] += std::abs(du);
        values[2] += dv;
        values[3] += std::abs(dv);
      }
    }
  }

  double squaredNorm = 0;
  for (int k = 0; k < length; ++k) squaredNorm += static_cast<double>(descriptor[k]) * descriptor[k];
  if (squaredNorm > 0) {
    const float scale = static_cast<float>(1 / std::sqrt(squaredNorm));
    for (int k = 0; k < length; ++k) descriptor[k] *= scale;
  }
}

void computeSurfDescriptors(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keypoints, bool extended,
                            cv::Mat& descriptors) {
  // One stripe per keypoint: a coarse keypoint's patch costs a hundred
  // times a fine one's, and the coarse ones come last.
  const int count = static_cast<int>(keypoints.size());
  cv::parallel_for_(
      cv::Range(0, count),
      [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k)
          computeSurfDescriptor(grey, keypoints[k], extended, descriptors.ptr<float>(k));
      },
      count);
}
