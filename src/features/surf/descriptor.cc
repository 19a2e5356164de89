#include "features/surf/descriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include "features/surf/orientation.h"
#include "parallel/parallel_loop.h"

namespace {

// Sub-regions along each side of the window.
constexpr int kRegionsPerSide = 4;
// Responses along each side of a sub-region.
constexpr int kSamplesPerRegion = 5;
constexpr int kSamplesPerSide = kRegionsPerSide * kSamplesPerRegion;
// The patch has one sample more per side than there are responses: each
// response is a difference of two by two neighbouring samples.
constexpr int kPatchSide = kSamplesPerSide + 1;
// The cells of the resampled window, row by row.
using Patch = std::array<uint8_t, kPatchSide * kPatchSide>;
// Cells narrower than this many pixels (s < 5, 86% of the keypoints on
// graf1) are averaged from every pixel of the window, as the reference
// averages them. The reference's cost grows as s^2; a wider cell here is
// averaged from samples 2^L pixels apart, 2^L the largest power of two up to
// two fifths of its width (at least 2.5 samples along its side), each a
// bilinear sample of the image halved L times by 2 x 2 means, so that the
// pixels skipped still count. The descriptor costs about two thirds as
// much; 0.985 of the reference's descriptors stay within 0.2 (L2) of ours
// on the photographs measured, against 0.995 with every pixel. The halved
// levels matter: at 2 samples per cell side, 0.96 stay within 0.2 with
// them, 0.93 with point samples of the full image.
constexpr int kWidestWholeCell = 5;
constexpr int kLargestExtent = 1 << 24;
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

// bilinearClamped at (rowX + cosine * offsets[u], rowY + sine * offsets[u])
// for u = 0, 1, ... four at a time, with the same operations in the same
// order, so that the bytes are the scalar path's; returns the first u left
// to do. Where the window lies inside the image by more than a pixel
// (inside), no index needs clamping.
template <bool inside>
int interpolateRow(const cv::Mat& grey, float rowX, float rowY, float cosine, float sine, const float* offsets,
                   int count, uint8_t* out) {
  int u = 0;
#if CV_SIMD128
  const cv::v_float32x4 startX = cv::v_setall_f32(rowX), startY = cv::v_setall_f32(rowY);
  const cv::v_float32x4 alongX = cv::v_setall_f32(cosine), alongY = cv::v_setall_f32(sine);
  const cv::v_float32x4 one = cv::v_setall_f32(1.0f);
  const cv::v_int32x4 zero = cv::v_setzero_s32(), oneStep = cv::v_setall_s32(1);
  const cv::v_int32x4 lastColumn = cv::v_setall_s32(grey.cols - 1), lastRow = cv::v_setall_s32(grey.rows - 1);
  const size_t stride = grey.step;
  for (; u + 4 <= count; u += 4) {
    const cv::v_float32x4 offset = cv::v_load(offsets + u);
    const cv::v_float32x4 x = startX + alongX * offset, y = startY + alongY * offset;
    // Inside, the positions are positive: truncation is their floor.
    const cv::v_int32x4 x0 = inside ? cv::v_trunc(x) : cv::v_floor(x), y0 = inside ? cv::v_trunc(y) : cv::v_floor(y);
    const cv::v_float32x4 fx = x - cv::v_cvt_f32(x0), fy = y - cv::v_cvt_f32(y0);
    float p00[4], p01[4], p10[4], p11[4];
    if (inside) {
      int xs[4], ys[4];
      cv::v_store(xs, x0);
      cv::v_store(ys, y0);
      for (int k = 0; k < 4; ++k) {
        const uint8_t* p = grey.data + ys[k] * stride + xs[k];
        p00[k] = p[0];
        p01[k] = p[1];
        p10[k] = p[stride];
        p11[k] = p[stride + 1];
      }
    } else {
      int left[4], right[4], top[4], bottom[4];
      cv::v_store(left, cv::v_max(cv::v_min(x0, lastColumn), zero));
      cv::v_store(right, cv::v_max(cv::v_min(x0 + oneStep, lastColumn), zero));
      cv::v_store(top, cv::v_max(cv::v_min(y0, lastRow), zero));
      cv::v_store(bottom, cv::v_max(cv::v_min(y0 + oneStep, lastRow), zero));
      for (int k = 0; k < 4; ++k) {
        const uint8_t* upper = grey.data + top[k] * stride;
        const uint8_t* lower = grey.data + bottom[k] * stride;
        p00[k] = upper[left[k]];
        p01[k] = upper[right[k]];
        p10[k] = lower[left[k]];
        p11[k] = lower[right[k]];
      }
    }
    const cv::v_float32x4 upperRow = (one - fx) * cv::v_load(p00) + fx * cv::v_load(p01);
    const cv::v_float32x4 lowerRow = (one - fx) * cv::v_load(p10) + fx * cv::v_load(p11);
    int values[4];
    cv::v_store(values, cv::v_round((one - fy) * upperRow + fy * lowerRow));
    for (int k = 0; k < 4; ++k) out[u + k] = cv::saturate_cast<uint8_t>(values[k]);
  }
#endif
  return u;
}

// The means over kPatchSide x kPatchSide equal cells of an extent x extent
// window given as 8-bit samples, one per step x step pixels, rounded to 8
// bits as cv::resize's INTER_AREA rounds them: where the cells are whole
// blocks of samples, the block sums rounded half up; otherwise each sample
// shared among the cells its pixels overlap, the weighted sums rounded to
// the nearest.
void averageIntoCells(const std::vector<uint8_t>& window, int extent, int step, Patch& patch) {
  if (step == 1 && extent % kPatchSide == 0) {
    const int block = extent / kPatchSide, area = block * block;
    for (int j = 0; j < kPatchSide; ++j) {
      for (int i = 0; i < kPatchSide; ++i) {
        int sum = 0;
        for (int v = j * block; v < (j + 1) * block; ++v) {
          const uint8_t* row = &window[v * extent + i * block];
          for (int u = 0; u < block; ++u) sum += row[u];
        }
        patch[j * kPatchSide + i] = static_cast<uint8_t>((sum + area / 2) / area);
      }
    }
    return;
  }
  // Per cell, the run of samples whose pixels overlap it and the number of
  // their pixels inside it.
  const double cell = static_cast<double>(extent) / kPatchSide;
  const int samples = (extent + step - 1) / step;
  std::array<int, kPatchSide> firstSample, lastSample;
  std::vector<float> overlaps;
  std::array<int, kPatchSide + 1> overlapStart;
  for (int i = 0; i < kPatchSide; ++i) {
    const double begin = i * cell, end = i == kPatchSide - 1 ? extent : (i + 1) * cell;
    firstSample[i] = static_cast<int>(begin / step);
    lastSample[i] = std::min(samples - 1, static_cast<int>(std::ceil(end / step)) - 1);
    overlapStart[i] = static_cast<int>(overlaps.size());
    for (int m = firstSample[i]; m <= lastSample[i]; ++m) {
      const double from = std::max<double>(begin, m * step), to = std::min<double>(end, std::min(extent, (m + 1) * step));
      overlaps.push_back(static_cast<float>(std::max(0.0, to - from)));
    }
  }
  overlapStart[kPatchSide] = static_cast<int>(overlaps.size());
  std::array<float, kPatchSide * kPatchSide> sums{};
  std::array<float, kPatchSide> rowSums;
  for (int v = 0; v < samples; ++v) {
    const uint8_t* row = &window[v * samples];
    for (int i = 0; i < kPatchSide; ++i) {
      const float* weight = &overlaps[overlapStart[i]];
      float sum = 0;
      for (int m = firstSample[i]; m <= lastSample[i]; ++m) sum += *weight++ * row[m];
      rowSums[i] = sum;
    }
    for (int j = 0; j < kPatchSide; ++j) {
      if (v < firstSample[j] || v > lastSample[j]) continue;
      const float weight = overlaps[overlapStart[j] + v - firstSample[j]];
      for (int i = 0; i < kPatchSide; ++i) sums[j * kPatchSide + i] += weight * rowSums[i];
    }
  }
  const float inverseArea = static_cast<float>(1 / (cell * cell));
  for (int c = 0; c < kPatchSide * kPatchSide; ++c) patch[c] = cv::saturate_cast<uint8_t>(sums[c] * inverseArea);
}

// The side of a keypoint's window in pixels. A keypoint handed in may be of
// any size; beyond kLargestExtent pixels (far beyond any image) the window
// is sampled as if of that extent, so that the pixel counts stay within int.
int windowExtent(const cv::KeyPoint& keypoint) {
  const float s = surfScale(keypoint.size);
  return static_cast<int>(std::min<double>(kLargestExtent, std::max<double>(kPatchSide, std::floor(kPatchSide * s))));
}

// The image halved this many times by 2 x 2 means, for samples standing for
// at least step x step pixels.
int levelFor(int step) {
  int level = 0;
  while ((2 << level) <= step) ++level;
  return level;
}

// Pixels of the window each sample stands for along a side, a power of two
// (kWidestWholeCell).
int sampleStep(int extent) { return 1 << levelFor(2 * extent / (kPatchSide * kWidestWholeCell)); }

// The window turned to the keypoint's angle: floor(21s) whole pixels of its
// own frame on each side, 8-bit, then averaged into kPatchSide x kPatchSide
// 8-bit cells. levels[0] is the image, each next one half the last.
void samplePatch(const std::vector<cv::Mat>& levels, const cv::KeyPoint& keypoint, float cosine, float sine,
                 Patch& patch) {
  const int extent = windowExtent(keypoint);
  const float origin = -(extent - 1) / 2.0f;
  const int step = sampleStep(extent);
  const int level = std::min(levelFor(step), static_cast<int>(levels.size()) - 1);
  const cv::Mat& grey = levels[level];
  // Positions of the image in the level's pixels, which lie at the centres
  // of 2^level x 2^level blocks. Levels stop halving at 4 pixels, so that a
  // window far wider than the image takes samples closer than its pixels.
  const float shrink = 1.0f / static_cast<float>(1 << level);
  const auto toLevel = [&](float x) { return level == 0 ? x : (x + 0.5f) * shrink - 0.5f; };
  const float alongX = level == 0 ? cosine : cosine * shrink, alongY = level == 0 ? sine : sine * shrink;
  const float centreX = toLevel(keypoint.pt.x), centreY = toLevel(keypoint.pt.y);
  const int samples = (extent + step - 1) / step;
  thread_local std::vector<uint8_t> window;
  window.resize(static_cast<size_t>(samples) * samples);
  // Sample m of a side stands for the pixels [m * step, (m + 1) * step) of
  // the window, at their middle.
  thread_local std::vector<float> offsets;
  offsets.resize(samples);
  for (int m = 0; m < samples; ++m) offsets[m] = origin + m * step + (std::min(step, extent - m * step) - 1) / 2.0f;
  for (int v = 0; v < samples; ++v) {
    uint8_t* out = &window[v * samples];
    const float b = offsets[v];
    const float rowX = centreX - alongY * b, rowY = centreY + alongX * b;
    // The row's samples lie on a segment: where both its ends are inside
    // the image by a pixel, no sample's pixels need clamping.
    const float firstX = rowX + alongX * offsets[0], lastX = rowX + alongX * offsets[samples - 1];
    const float firstY = rowY + alongY * offsets[0], lastY = rowY + alongY * offsets[samples - 1];
    const bool inside = std::min(firstX, lastX) >= 1 && std::max(firstX, lastX) <= grey.cols - 3 &&
                        std::min(firstY, lastY) >= 1 && std::max(firstY, lastY) <= grey.rows - 3;
    const int u = inside ? interpolateRow<true>(grey, rowX, rowY, alongX, alongY, offsets.data(), samples, out)
                         : interpolateRow<false>(grey, rowX, rowY, alongX, alongY, offsets.data(), samples, out);
    for (int w = u; w < samples; ++w)
      out[w] = bilinearClamped(grey, rowX + alongX * offsets[w], rowY + alongY * offsets[w]);
  }
  averageIntoCells(window, extent, step, patch);
}

// Writes the descriptor of keypoint (its angle in degrees, as cv::KeyPoint
// has it) into descriptor, which holds 64 or 128 floats.
void computeSurfDescriptor(const std::vector<cv::Mat>& levels, const cv::KeyPoint& keypoint, bool extended,
                           float* descriptor) {
  const float radians = static_cast<float>(keypoint.angle * CV_PI / 180);
  const float cosine = std::cos(radians), sine = std::sin(radians);
  Patch patch;
  samplePatch(levels, keypoint, cosine, sine, patch);

  const auto& weights = responseWeights();
  const int length = extended ? kSurfExtendedDescriptorSize : kSurfDescriptorSize;
  std::fill(descriptor, descriptor + length, 0.0f);
  for (int b = 0; b < kSamplesPerSide; ++b) {
    for (int a = 0; a < kSamplesPerSide; ++a) {
      const uint8_t* upper = &patch[b * kPatchSide + a];
      const uint8_t* lower = upper + kPatchSide;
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

}  // namespace

void computeSurfDescriptors(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keypoints, bool extended,
                            cv::Mat& descriptors) {
  // The halved images the keypoints' samples need, made once before the
  // keypoints are shared out, so that every thread count reads the same.
  int deepest = 0;
  for (const cv::KeyPoint& keypoint : keypoints) deepest = std::max(deepest, levelFor(sampleStep(windowExtent(keypoint))));
  std::vector<cv::Mat> levels{grey};
  while (static_cast<int>(levels.size()) <= deepest && levels.back().cols >= 4 && levels.back().rows >= 4) {
    const cv::Mat& last = levels.back();
    cv::Mat half;
    cv::resize(last(cv::Rect(0, 0, last.cols & ~1, last.rows & ~1)), half, cv::Size(last.cols / 2, last.rows / 2), 0, 0,
               cv::INTER_AREA);
    levels.push_back(half);
  }
  // One stripe per keypoint: a coarse keypoint's patch costs a hundred
  // times a fine one's, and the coarse ones come last.
  const int count = static_cast<int>(keypoints.size());
  parallelLoop(cv::Range(0, count), count, [&](const cv::Range& range) {
    for (int k = range.start; k < range.end; ++k)
      computeSurfDescriptor(levels, keypoints[k], extended, descriptors.ptr<float>(k));
  });
}
