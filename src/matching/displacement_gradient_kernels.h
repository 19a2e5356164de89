#pragma once

// The arithmetic of the displacement gradient: one scalar form, and loops
// over tiles of pairs of matches.
//
// g(m, m') = length(d(m') - d(m)) / length(mid(m') - mid(m)), where mid is a
// match's midpoint and d its displacement, both rounded to float; the
// differences of two points are rounded to float per coordinate and the
// lengths are taken in double. g is symmetric to the last bit, as
// x - y = -(y - x) in IEEE arithmetic. The loops give exactly the scalar
// values: every step is one IEEE operation in the same precision (no fused
// multiply-add, no reassociation), so lanes, tiles, threads and instruction
// sets change nothing.

#include <cmath>
#include <cstddef>
#include <vector>

#include "matching/match.h"

// Matches per vector group in the loops below.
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

// g of two matches in the scalar form.
inline double displacementGradient(const Match& first, const Match& second) {
  const float midDx = midpointCoordinate(second.pt1.x, second.pt2.x) - midpointCoordinate(first.pt1.x, first.pt2.x);
  const float midDy = midpointCoordinate(second.pt1.y, second.pt2.y) - midpointCoordinate(first.pt1.y, first.pt2.y);
  const float dispDx =
      displacementCoordinate(second.pt1.x, second.pt2.x) - displacementCoordinate(first.pt1.x, first.pt2.x);
  const float dispDy =
      displacementCoordinate(second.pt1.y, second.pt2.y) - displacementCoordinate(first.pt1.y, first.pt2.y);
  return gradientFromDifferences(midDx, midDy, dispDx, dispDy);
}

// A tile of pairs (i, j): rows i in [rowBegin, rowEnd), columns j in
// [columnBegin, columnEnd). Either the columns lie wholly before the rows, or
// the tile is diagonal (the same range twice, i == j left out). Ranges begin
// at multiples of gradientLanes.
struct GradientTile {
  int rowBegin, rowEnd, columnBegin, columnEnd;
  bool diagonal() const { return rowBegin == columnBegin; }
};

// Adds the tile's gradients to the running totals: for every row i in
// ascending order, totals[i] += g(i, j) for its columns j in ascending order;
// and, unless the tile is diagonal, totals[j] += g(i, j), so that every
// column total receives the rows in ascending order too.
void accumulateGradientTile(const GradientGeometry& geometry, const GradientTile& tile, bool vectorised,
                            double* totals);
