#include "features/surf/descriptor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "features/surf/orientation.h"

namespace {

// Sub-regions along each side of the window.
constexpr int kRegionsPerSide = 4;
// Samples along each side of a sub-region.
constexpr int kSamplesPerRegion = 5;
constexpr int kSamplesPerSide = kRegionsPerSide * kSamplesPerRegion;
// Sigma of the Gaussian weighting the responses, in units of s.
constexpr float kWeightSigma = 3.3f;
// Side of the Haar wavelets, in units of s.
constexpr float kHaarSide = 2.0f;

// Gaussian weight of sample (a, b) of the window, row-major.
const std::array<float, kSamplesPerSide * kSamplesPerSide>& sampleWeights() {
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

}  // namespace

void computeSurfDescriptor(const SurfIntegralImage& integral, const cv::KeyPoint& keypoint, bool extended,
                           float* descriptor) {
  const float s = surfScale(keypoint.size);
  const int haarHalf = std::max(1, cvRound(kHaarSide * s / 2));
  const float radians = static_cast<float>(keypoint.angle * CV_PI / 180);
  const float cosine = std::cos(radians), sine = std::sin(radians);
  const auto& weights = sampleWeights();
  const int length = extended ? kSurfExtendedDescriptorSize : kSurfDescriptorSize;
  std::fill(descriptor, descriptor + length, 0.0f);

  for (int b = 0; b < kSamplesPerSide; ++b) {
    const float v = (b - (kSamplesPerSide - 1) / 2.0f) * s;
    for (int a = 0; a < kSamplesPerSide; ++a) {
      const float u = (a - (kSamplesPerSide - 1) / 2.0f) * s;
      const float x = keypoint.pt.x + cosine * u - sine * v;
      const float y = keypoint.pt.y + sine * u + cosine * v;
      float dx, dy;
      interpolatedHaarResponses(integral, x, y, haarHalf, dx, dy);
      const float weight = weights[b * kSamplesPerSide + a];
      const float du = weight * (cosine * dx + sine * dy);
      const float dv = weight * (-sine * dx + cosine * dy);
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

void computeSurfDescriptors(const SurfIntegralImage& integral, const std::vector<cv::KeyPoint>& keypoints,
                            bool extended, cv::Mat& descriptors) {
  cv::parallel_for_(cv::Range(0, static_cast<int>(keypoints.size())), [&](const cv::Range& range) {
    for (int k = range.start; k < range.end; ++k)
      computeSurfDescriptor(integral, keypoints[k], extended, descriptors.ptr<float>(k));
  });
}
