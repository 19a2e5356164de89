#pragma once

// The arithmetic of the displacement gradient, in one scalar form and in
// loops over groups of gradientLanes matches.
//
// g(m, m') = length(d(m') - d(m)) / length(mid(m') - mid(m)), where mid is a
// match's midpoint and d its displacement, both rounded to float; the
// differences of two points are rounded to float per coordinate and the
// lengths are taken in double. The loops give exactly the scalar values:
// every step is one IEEE operation in the same precision (no fused
// multiply-add, no reassociation), so lanes, threads and instruction sets
// change nothing.

#include <cmath>
#include <cstddef>
#include <vector>

#include "features/match.h"

// Matches per group in the loops below.
constexpr int gradientLanes = 8;

// Midpoints and displacements of matches, rounded to float, as separate
// arrays so that a loop can load a group of matches at once. The arrays are
// padded with zeros to a whole number of groups; count is the number of
// real matches.
struct GradientGeometry {
  std::vector<float> midX, midY, dispX, dispY;
  int count = 0;
};

GradientGeometry gradientGeometry(const std::vector<Match>& matches);

// The geometry of the matches geometry[indices[0]], geometry[indices[1]], ...
GradientGeometry selectGeometry(const GradientGeometry& geometry, const std::vector<int>& indices);

// The midpoint coordinate (a + b) / 2 and the displacement coordinate b - a,
// each rounded to float.
inline float midpointCoordinate(float a, float b) { return static_cast<float>((double(a) + double(b)) / 2); }
inline float displacementCoordinate(float a, float b) { return b - a; }

// g from the float differences of the midpoints and of the displacements.
inline double gradientFromDifferences(float midDx, float midDy, float dispDx, float dispDy) {
  const double midDistance = std::sqrt(double(midDx) * midDx + double(midDy) * midDy);
  const double dispDistance = std::sqrt(double(dispDx) * dispDx + double(dispDy) * dispDy);
  return dispDistance / midDistance;
}

// For lane l of the group starting at match first: totals[l] = the sum of
// g(first + l, k) over k = 0 ... geometry.count - 1, k != first + l, added in
// ascending k to 0.0. totals holds gradientLanes values; lanes past the real
// matches get meaningless values.
void sumGroupGradients(const GradientGeometry& geometry, int first, bool vectorised, double* totals);

// Writes g(first + l, k) and its equal g(k, first + l) into the row-major
// matrix (rows of rowStride doubles) at (k, first + l) and (first + l, k),
// for every real match k >= first and every lane l of the group whose match
// is real; 0 where k == first + l. Columns of lanes past the real matches
// receive meaningless values.
void storeGroupGradients(const GradientGeometry& geometry, int first, bool vectorised, double* matrix,
                         std::size_t rowStride);
