#include "features/surf/descriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// Where one pixel of the turned window falls among the patch samples it is
// averaged into: at most two, with the shares of the pixel in each.
struct AreaShare {
  int first;
  float firstShare, secondShare;
};

// The shares of pixels 0 .. extent-1 in kPatchSide equal cells over them
// (every cell is at least one pixel wide), each share divided by the cell's
// width so that a cell's shares sum to one.
std::vector<AreaShare> areaShares(int extent) {
  const double cell = static_cast<double>(extent) / kPatchSide;
  std::vector<AreaShare> shares(extent);
  for (int p = 0; p < extent; ++p) {
    const int first = std::min(static_cast<int>(p / cell), kPatchSide - 1);
    const double boundary = (first + 1) * cell;
    const double inFirst = first == kPatchSide - 1 ? 1.0 : std::min(1.0, boundary - p);
    shares[p] = {first, static_cast<float>(inFirst / cell), static_cast<float>((1 - inFirst) / cell)};
  }
  return shares;
}

// Grey level at a real position by bilinear interpolation, the border's
// pixels repeated outside the image.
float bilinearClamped(const cv::Mat& grey, float x, float y) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int xx, int yy) {
    return static_cast<float>(
        grey.at<uint8_t>(std::min(std::max(yy, 0), grey.rows - 1), std::min(std::max(xx, 0), grey.cols - 1)));
  };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// The same where the four pixels lie inside the image.
inline float bilinearInside(const uint8_t* origin, size_t stride, float x, float y) {
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const float fx = x - x0, fy = y - y0;
  const uint8_t* p = origin + y0 * stride + x0;
  return (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[stride] + fx * p[stride + 1]);
}

// The window turned to the keypoint's angle, sampled at whole pixels of its
// own frame and averaged into kPatchSide x kPatchSide cells.
void samplePatch(const cv::Mat& grey, const cv::KeyPoint& keypoint, float cosine, float sine,
                 std::array<float, kPatchSide * kPatchSide>& patch) {
  const float s = surfScale(keypoint.size);
  const int extent = std::max(kPatchSide, static_cast<int>(kPatchSide * s));
  const std::vector<AreaShare> shares = areaShares(extent);
  const float origin = -(extent - 1) / 2.0f;
  // Every sample lies within this distance of the keypoint; inside the
  // image by more than that (and a pixel for the interpolation), no sample
  // needs the border repeated.
  const float reach = -origin * 1.41421357f + 2;
  const bool inside = keypoint.pt.x - reach >= 0 && keypoint.pt.y - reach >= 0 &&
                      keypoint.pt.x + reach <= grey.cols - 1 && keypoint.pt.y + reach <= grey.rows - 1;
  patch.fill(0);
  std::vector<float> row(kPatchSide);
  for (int v = 0; v < extent; ++v) {
    std::fill(row.begin(), row.end(), 0.0f);
    const float b = origin + v;
    for (int u = 0; u < extent; ++u) {
      const float a = origin + u;
      const float x = keypoint.pt.x + cosine * a - sine * b;
      const float y = keypoint.pt.y + sine * a + cosine * b;
      const float value = inside ? bilinearInside(grey.data, grey.step, x, y) : bilinearClamped(grey, x, y);
      const AreaShare& share = shares[u];
      row[share.first] += share.firstShare * value;
      if (share.secondShare > 0) row[share.first + 1] += share.secondShare * value;
    }
    const AreaShare& share = shares[v];
    for (int i = 0; i < kPatchSide; ++i) {
      patch[share.first * kPatchSide + i] += share.firstShare * row[i];
      if (share.secondShare > 0) patch[(share.first + 1) * kPatchSide + i] += share.secondShare * row[i];
    }
  }
}

}  // namespace

void computeSurfDescriptor(const cv::Mat& grey, const cv::KeyPoint& keypoint, bool extended, float* descriptor) {
  const float radians = static_cast<float>(keypoint.angle * CV_PI / 180);
  const float cosine = std::cos(radians), sine = std::sin(radians);
  std::array<float, kPatchSide * kPatchSide> patch;
  samplePatch(grey, keypoint, cosine, sine, patch);

  const auto& weights = responseWeights();
  const int length = extended ? kSurfExtendedDescriptorSize : kSurfDescriptorSize;
  std::fill(descriptor, descriptor + length, 0.0f);
  for (int b = 0; b < kSamplesPerSide; ++b) {
    for (int a = 0; a < kSamplesPerSide; ++a) {
      const float* upper = &patch[b * kPatchSide + a];
      const float* lower = upper + kPatchSide;
      const float weight = weights[b * kSamplesPerSide + a];
      // Along the keypoint's direction and across it, in the window's frame.
      const float du = weight * (upper[1] + lower[1] - upper[0] - lower[0]);
      const float dv = weight * (lower[0] + lower[1] - upper[0] - upper[1]);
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
