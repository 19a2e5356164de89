/*
 * Computes displacement gradients between a group of eight consecutive matches and the other
 * matches, either summed per lane or stored in a symmetric matrix. Matches are first flattened
 * into padded coordinate arrays, so that a whole group can be loaded even at the end. Each
 * operation has a scalar and an AVX form that work in the same order, and the two dispatchers at
 * the end choose between them at run time. Groups share only read access to the geometry.
 */
#include "features/displacement_gradient_kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MATCHJUDGE_HAS_AVX_KERNELS 1
#endif

namespace {

// Rounds up to whole groups: with eight lanes, 10 becomes 16, 8 stays 8 and 0 stays 0.
int paddedSize(int count) { return (count + gradientLanes - 1) / gradientLanes * gradientLanes; }

// The zero padding keeps an eight-lane load of the last group in bounds. count stays the real
// number, so loops over k never take padding as a partner.
void resizeGeometry(GradientGeometry& geometry, int count) {
  const std::size_t padded = static_cast<std::size_t>(paddedSize(count));
  geometry.midX.assign(padded, 0.0f);
  geometry.midY.assign(padded, 0.0f);
  geometry.dispX.assign(padded, 0.0f);
  geometry.dispY.assign(padded, 0.0f);
  geometry.count = count;
}

// g between lane l of the group at first and match k.
double laneGradient(const GradientGeometry& geometry, int first, int l, int k) {
  // In a padding lane i is at or past count but still inside the padded arrays; the value it
  // yields has no meaning and callers must drop it.
  const int i = first + l;
  return gradientFromDifferences(geometry.midX[k] - geometry.midX[i], geometry.midY[k] - geometry.midY[i],
                                 geometry.dispX[k] - geometry.dispX[i], geometry.dispY[k] - geometry.dispY[i]);
}

void sumGroupGradientsScalar(const GradientGeometry& geometry, int first, double* totals) {
  for (int l = 0; l < gradientLanes; ++l) totals[l] = 0.0;
  // k must ascend as in the AVX form, because the order of additions decides how a total is
  // rounded.
  for (int k = 0; k < geometry.count; ++k) {
    for (int l = 0; l < gradientLanes; ++l) {
      // A match against itself would be 0/0, and that NaN would spoil the whole total.
      if (k != first + l) totals[l] += laneGradient(geometry, first, l, k);
    }
  }
}

void storeGroupGradientsScalar(const GradientGeometry& geometry, int first, double* matrix, std::size_t rowStride) {
  // The matrix has count rows, so padding lanes must not be mirrored into rows. With count 10 and
  // first 8 only lanes 0 and 1 are real, although columns 8 to 15 are written.
  const int realLanes = std::min(gradientLanes, geometry.count - first);
  // Starting at first is enough, since earlier groups have mirrored their pairs with this one.
  // Groups therefore write disjoint entries and can run in parallel.
  for (int k = first; k < geometry.count; ++k) {
    for (int l = 0; l < gradientLanes; ++l) {
      const double g = k == first + l ? 0.0 : laneGradient(geometry, first, l, k);
      matrix[k * rowStride + first + l] = g;
      // Swapping two matches only flips the signs of the differences, which squaring removes, so
      // the mirrored entry is the same number.
      if (l < realLanes) matrix[(first + l) * rowStride + k] = g;
    }
  }
}

#ifdef MATCHJUDGE_HAS_AVX_KERNELS

// The group's eight matches, four lanes per double vector: low holds lanes
// 0-3, high lanes 4-7.
struct AvxGroup {
  __m256 midX, midY, dispX, dispY;
};

// The target attribute lets these functions use AVX while the rest of the file keeps the build's
// baseline, so they may be entered only after avxAvailable() returned true.
__attribute__((target("avx"))) inline AvxGroup loadAvxGroup(const GradientGeometry& geometry, int first) {
  return {_mm256_loadu_ps(&geometry.midX[first]), _mm256_loadu_ps(&geometry.midY[first]),
          _mm256_loadu_ps(&geometry.dispX[first]), _mm256_loadu_ps(&geometry.dispY[first])};
}

__attribute__((target("avx"))) inline __m256d lowHalf(__m256 v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
__attribute__((target("avx"))) inline __m256d highHalf(__m256 v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }

__attribute__((target("avx"))) inline __m256d avxLength(__m256d x, __m256d y) {
  return _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
}

// g between every lane of the group and match k, the same operations as
// gradientFromDifferences.
__attribute__((target("avx"))) inline void avxGradients(const GradientGeometry& geometry, const AvxGroup& group,
                                                         int k, __m256d& low, __m256d& high) {
  // The subtraction is done in float and only the differences are widened to double. Widening
  // first would round differently from the scalar form.
  const __m256 midDx = _mm256_sub_ps(_mm256_broadcast_ss(&geometry.midX[k]), group.midX);
  const __m256 midDy = _mm256_sub_ps(_mm256_broadcast_ss(&geometry.midY[k]), group.midY);
  const __m256 dispDx = _mm256_sub_ps(_mm256_broadcast_ss(&geometry.dispX[k]), group.dispX);
  const __m256 dispDy = _mm256_sub_ps(_mm256_broadcast_ss(&geometry.dispY[k]), group.dispY);
  low = _mm256_div_pd(avxLength(lowHalf(dispDx), lowHalf(dispDy)), avxLength(lowHalf(midDx), lowHalf(midDy)));
  high = _mm256_div_pd(avxLength(highHalf(dispDx), highHalf(dispDy)), avxLength(highHalf(midDx), highHalf(midDy)));
}

// Sets the lane whose match is k itself to +0.
__attribute__((target("avx"))) inline void clearSelfLane(int first, int k, __m256d& low, __m256d& high) {
  // For k below first the difference wraps to a huge unsigned value, so one comparison rejects
  // both sides of the group. With first 8, k = 10 gives lane 2, while k = 3 is rejected.
  const unsigned lane = static_cast<unsigned>(k - first);
  if (lane >= static_cast<unsigned>(gradientLanes)) return;
  const __m256d self = _mm256_set1_pd(lane);
  // The comparison sets all bits of the matching lane and andnot clears them, which also removes
  // the NaN that 0/0 left there.
  low = _mm256_andnot_pd(_mm256_cmp_pd(_mm256_setr_pd(0, 1, 2, 3), self, _CMP_EQ_OQ), low);
  high = _mm256_andnot_pd(_mm256_cmp_pd(_mm256_setr_pd(4, 5, 6, 7), self, _CMP_EQ_OQ), high);
}

// Adding the +0 of the own lane leaves a total unchanged: totals are never -0.
__attribute__((target("avx"))) void sumGroupGradientsAvx(const GradientGeometry& geometry, int first,
                                                         double* totals) {
  const AvxGroup group = loadAvxGroup(geometry, first);
  __m256d sumLow = _mm256_setzero_pd();
  __m256d sumHigh = _mm256_setzero_pd();
  // Each lane keeps its own running sum and nothing is added across lanes, so each total sees its
  // terms in ascending k.
  for (int k = 0; k < geometry.count; ++k) {
    __m256d low, high;
    avxGradients(geometry, group, k, low, high);
    clearSelfLane(first, k, low, high);
    sumLow = _mm256_add_pd(sumLow, low);
    sumHigh = _mm256_add_pd(sumHigh, high);
  }
  _mm256_storeu_pd(totals, sumLow);
  _mm256_storeu_pd(totals + 4, sumHigh);
}

__attribute__((target("avx"))) void storeGroupGradientsAvx(const GradientGeometry& geometry, int first,
                                                           double* matrix, std::size_t rowStride) {
  const int realLanes = std::min(gradientLanes, geometry.count - first);
  const AvxGroup group = loadAvxGroup(geometry, first);
  alignas(32) double lanes[gradientLanes];
  for (int k = first; k < geometry.count; ++k) {
    __m256d low, high;
    avxGradients(geometry, group, k, low, high);
    clearSelfLane(first, k, low, high);
    double* row = matrix + k * rowStride + first;
    // The row may start at any double, hence the unaligned stores; the local buffer is aligned to
    // 32 bytes and takes the aligned ones.
    _mm256_storeu_pd(row, low);
    _mm256_storeu_pd(row + 4, high);
    _mm256_store_pd(lanes, low);
    _mm256_store_pd(lanes + 4, high);
    // The mirrored entries lie one row apart, so they are written singly from the buffer. Inside
    // the group's own block this rewrites entries with equal values.
    for (int l = 0; l < realLanes; ++l) matrix[(first + l) * rowStride + k] = lanes[l];
  }
}

bool avxAvailable() {
  // The processor is asked once; initialising a function-local static is thread-safe, which
  // matters as groups may run on several threads.
  static const bool available = __builtin_cpu_supports("avx");
  return available;
}

#endif

}  // namespace

GradientGeometry gradientGeometry(const std::vector<Match>& matches) {
  GradientGeometry geometry;
  resizeGeometry(geometry, static_cast<int>(matches.size()));
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const Match& m = matches[i];
    geometry.midX[i] = midpointCoordinate(m.pt1.x, m.pt2.x);
    geometry.midY[i] = midpointCoordinate(m.pt1.y, m.pt2.y);
    geometry.dispX[i] = displacementCoordinate(m.pt1.x, m.pt2.x);
    geometry.dispY[i] = displacementCoordinate(m.pt1.y, m.pt2.y);
  }
  return geometry;
}

// Entry i of the result is match indices[i], so the caller must map totals back: for {0, 2, 5},
// total 1 belongs to match 2. Ascending indices preserve the order of additions used with the full
// matrix.
GradientGeometry selectGeometry(const GradientGeometry& geometry, const std::vector<int>& indices) {
  GradientGeometry selected;
  resizeGeometry(selected, static_cast<int>(indices.size()));
  for (std::size_t i = 0; i < indices.size(); ++i) {
    selected.midX[i] = geometry.midX[indices[i]];
    selected.midY[i] = geometry.midY[indices[i]];
    selected.dispX[i] = geometry.dispX[indices[i]];
    selected.dispY[i] = geometry.dispY[indices[i]];
  }
  return selected;
}

// totals needs room for all eight lanes, even when the last group holds fewer matches.
void sumGroupGradients(const GradientGeometry& geometry, int first, bool vectorised, double* totals) {
#ifdef MATCHJUDGE_HAS_AVX_KERNELS
  if (vectorised && avxAvailable()) return sumGroupGradientsAvx(geometry, first, totals);
#else
  (void)vectorised;
#endif
  sumGroupGradientsScalar(geometry, first, totals);
}

// rowStride must cover count rounded up to whole groups, because full groups of lanes are written
// into each row. Columns past count receive meaningless values, which the caller has to overwrite
// or ignore.
void storeGroupGradients(const GradientGeometry& geometry, int first, bool vectorised, double* matrix,
                         std::size_t rowStride) {
#ifdef MATCHJUDGE_HAS_AVX_KERNELS
  if (vectorised && avxAvailable()) return storeGroupGradientsAvx(geometry, first, matrix, rowStride);
#else
  (void)vectorised;
#endif
  storeGroupGradientsScalar(geometry, first, matrix, rowStride);
}
