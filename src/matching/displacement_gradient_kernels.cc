#include "matching/displacement_gradient_kernels.h"

#include <algorithm>

// The vector loop is AVX, taken at run time where the processor has it:
// four doubles per square root and division. OpenCV's universal intrinsics
// (opencv2/core/hal/intrin.hpp) would reach other processors too, but
// outside OpenCV's own build they are 128 bits wide; the same loop written
// with them took 1.3 to 1.9 times as long as this one on
// bench/matching_bench (filter/homography and filter/self, 1000 to 30000
// matches, 2 threads, both in one run), so the AVX loop stays. Elsewhere the
// scalar loop runs, with the same results to the last bit.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MATCHJUDGE_AVX_KERNELS 1
#endif

namespace {

void resizeGeometry(GradientGeometry& geometry, int count) {
  const std::size_t padded = static_cast<std::size_t>((count + gradientLanes - 1) / gradientLanes * gradientLanes);
  geometry.midX.assign(padded, 0.0f);
  geometry.midY.assign(padded, 0.0f);
  geometry.dispX.assign(padded, 0.0f);
  geometry.dispY.assign(padded, 0.0f);
  geometry.count = count;
}

double pairGradient(const GradientGeometry& geometry, int i, int j) {
  return gradientFromDifferences(geometry.midX[j] - geometry.midX[i], geometry.midY[j] - geometry.midY[i],
                                 geometry.dispX[j] - geometry.dispX[i], geometry.dispY[j] - geometry.dispY[i]);
}

void accumulateGradientTileScalar(const GradientGeometry& geometry, const GradientTile& tile, double* totals) {
  for (int i = tile.rowBegin; i < tile.rowEnd; ++i) {
    double rowTotal = totals[i];
    for (int j = tile.columnBegin; j < tile.columnEnd; ++j) {
      if (j == i) continue;
      const double g = pairGradient(geometry, i, j);
      rowTotal += g;
      if (!tile.diagonal()) totals[j] += g;
    }
    totals[i] = rowTotal;
  }
}

#ifdef MATCHJUDGE_AVX_KERNELS

// One match broadcast to all lanes.
struct AvxMatch {
  __m256 midX, midY, dispX, dispY;
};

// Gradients of one row match against a group of eight column matches: low
// holds lanes 0-3, high lanes 4-7.
struct AvxGradients {
  __m256d low, high;
};

__attribute__((target("avx"))) inline AvxMatch broadcastMatch(const GradientGeometry& geometry, int i) {
  return {_mm256_broadcast_ss(&geometry.midX[i]), _mm256_broadcast_ss(&geometry.midY[i]),
          _mm256_broadcast_ss(&geometry.dispX[i]), _mm256_broadcast_ss(&geometry.dispY[i])};
}

__attribute__((target("avx"))) inline __m256d lowHalf(__m256 v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
__attribute__((target("avx"))) inline __m256d highHalf(__m256 v) {
  return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}
__attribute__((target("avx"))) inline __m256d squaredLength(__m256d x, __m256d y) {
  return _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y));
}

// The same operations as gradientFromDifferences. Where every displacement
// difference is 0 and every midpoint distance positive, each gradient is
// exactly +0, which adds nothing to a total (totals are never -0): then the
// result is false and g is left unset. The pair of an image with itself
// consists of such groups.
__attribute__((target("avx"))) inline bool groupGradients(const GradientGeometry& geometry, const AvxMatch& row,
                                                          int j, AvxGradients& g) {
  const __m256 midDx = _mm256_sub_ps(_mm256_loadu_ps(&geometry.midX[j]), row.midX);
  const __m256 midDy = _mm256_sub_ps(_mm256_loadu_ps(&geometry.midY[j]), row.midY);
  const __m256 dispDx = _mm256_sub_ps(_mm256_loadu_ps(&geometry.dispX[j]), row.dispX);
  const __m256 dispDy = _mm256_sub_ps(_mm256_loadu_ps(&geometry.dispY[j]), row.dispY);
  const __m256d midLow = squaredLength(lowHalf(midDx), lowHalf(midDy));
  const __m256d midHigh = squaredLength(highHalf(midDx), highHalf(midDy));
  const __m256d dispLow = squaredLength(lowHalf(dispDx), lowHalf(dispDy));
  const __m256d dispHigh = squaredLength(highHalf(dispDx), highHalf(dispDy));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d zeroLow =
      _mm256_and_pd(_mm256_cmp_pd(dispLow, zero, _CMP_EQ_OQ), _mm256_cmp_pd(midLow, zero, _CMP_GT_OQ));
  const __m256d zeroHigh =
      _mm256_and_pd(_mm256_cmp_pd(dispHigh, zero, _CMP_EQ_OQ), _mm256_cmp_pd(midHigh, zero, _CMP_GT_OQ));
  if (_mm256_movemask_pd(_mm256_and_pd(zeroLow, zeroHigh)) == 0xF) return false;
  g.low = _mm256_div_pd(_mm256_sqrt_pd(dispLow), _mm256_sqrt_pd(midLow));
  g.high = _mm256_div_pd(_mm256_sqrt_pd(dispHigh), _mm256_sqrt_pd(midHigh));
  return true;
}

// Sets the lane of column i, the row's own, to +0.
__attribute__((target("avx"))) inline void clearOwnLane(int i, int j, AvxGradients& g) {
  const unsigned lane = static_cast<unsigned>(i - j);
  if (lane >= static_cast<unsigned>(gradientLanes)) return;
  const __m256d own = _mm256_set1_pd(lane);
  g.low = _mm256_andnot_pd(_mm256_cmp_pd(_mm256_setr_pd(0, 1, 2, 3), own, _CMP_EQ_OQ), g.low);
  g.high = _mm256_andnot_pd(_mm256_cmp_pd(_mm256_setr_pd(4, 5, 6, 7), own, _CMP_EQ_OQ), g.high);
}

// In a diagonal tile the own lane adds +0, which leaves a total unchanged.
__attribute__((target("avx"))) void accumulateGradientTileAvx(const GradientGeometry& geometry,
                                                              const GradientTile& tile, double* totals) {
  alignas(32) double lanes[gradientLanes];
  for (int i = tile.rowBegin; i < tile.rowEnd; ++i) {
    const AvxMatch row = broadcastMatch(geometry, i);
    double rowTotal = totals[i];
    for (int j = tile.columnBegin; j < tile.columnEnd; j += gradientLanes) {
      AvxGradients g;
      if (!groupGradients(geometry, row, j, g)) continue;
      if (tile.diagonal()) clearOwnLane(i, j, g);
      _mm256_store_pd(lanes, g.low);
      _mm256_store_pd(lanes + 4, g.high);
      const int columns = std::min(gradientLanes, tile.columnEnd - j);
      for (int l = 0; l < columns; ++l) rowTotal += lanes[l];
      if (tile.diagonal()) continue;
      if (columns == gradientLanes) {
        _mm256_storeu_pd(totals + j, _mm256_add_pd(_mm256_loadu_pd(totals + j), g.low));
        _mm256_storeu_pd(totals + j + 4, _mm256_add_pd(_mm256_loadu_pd(totals + j + 4), g.high));
      } else {
        for (int l = 0; l < columns; ++l) totals[j + l] += lanes[l];
      }
    }
    totals[i] = rowTotal;
  }
}

bool avxAvailable() {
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

void accumulateGradientTile(const GradientGeometry& geometry, const GradientTile& tile, bool vectorised,
                            double* totals) {
#ifdef MATCHJUDGE_AVX_KERNELS
  if (vectorised && avxAvailable()) return accumulateGradientTileAvx(geometry, tile, totals);
#else
  (void)vectorised;
#endif
  accumulateGradientTileScalar(geometry, tile, totals);
}
