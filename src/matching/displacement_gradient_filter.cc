// Displacement-gradient filter: scores every match by how much its
// displacement disagrees with those of all other matches, relative to their
// distance, and rejects matches far above the median score. It descends from
// the disparity-gradient limit of stereo matching (S. B. Pollard, J. E. W.
// Mayhew and J. P. Frisby, "PMF: A stereo correspondence algorithm using a
// disparity gradient limit", Perception 14(4), 1985): correct matches of one
// smooth surface have small gradients between each other, a wrong match has
// large ones to most others. Here the gradient is taken between displacements
// in two photographs, and the limit is relative to the median instead of
// fixed.
//
// Steps: passes, each computing the total S_i of every valid match i, the
// sum of g(i, j) (displacement_gradient_kernels.h) over the other valid
// matches j, added in ascending j in double, from scratch; then M, the value
// at position count / 2 of the sorted totals (1e30 when |M| < 1e-20); then
// rejecting every valid match with M * dispGradFactor < S_i (the factor
// and the choice of instructions: DisplacementGradientFilterSettings).
// Passes repeat until one rejects nothing. Results: dispgrad[i] = S_i of the
// final pass, or 999999 for a rejected match; median = M of the final pass.
//
// Two matches with coinciding midpoints have the gradient 0/0 (NaN) or x/0
// (infinity). A NaN total is never rejected and ranks above every number in
// the median, so M is NaN only when more than half of the totals are.
//
// Speed and memory: no n x n matrix is kept. Every pass evaluates each pair
// of valid matches once and adds g to both totals, in square tiles run in
// waves so that every total still receives its terms in ascending order; the
// tiles of a wave run in parallel. Memory is O(n), and neither the tiling
// nor the number of threads changes a bit of the results.

#include "matching/displacement_gradient_filter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <opencv2/core.hpp>

#include "matching/displacement_gradient_kernels.h"
#include "parallel/parallel_loop.h"

namespace {

constexpr double rejectedDispGrad = 999999;
constexpr double negligibleMedian = 1e-20;
constexpr double medianReplacement = 1e30;
// Below this many gradient evaluations a wave runs on the calling thread:
// handing it to other threads would cost more.
constexpr double parallelWork = 1 << 12;
// Tile edges: about tilesPerThread tiles per thread along each edge keep all
// threads busy in the waves below, and a tile should outweigh its scheduling.
constexpr int tilesPerThread = 8;
constexpr int smallestTile = 32;
constexpr int largestTile = 256;

// Runs body(task) for task = 0 ... tasks - 1, in parallel when the work is
// large.
void forEachTask(int tasks, double work, const std::function<void(int)>& body) {
  if (work < parallelWork || tasks < 2) {
    for (int task = 0; task < tasks; ++task) body(task);
    return;
  }
  parallelLoop(cv::Range(0, tasks), tasks, [&](const cv::Range& range) {
    for (int task = range.start; task < range.end; ++task) body(task);
  });
}

// Square tiles over count matches; tile r covers [r * edge, (r + 1) * edge).
class Tiling {
 public:
  explicit Tiling(int count) : count_(count) {
    const int threads = std::max(1, cv::getNumThreads());
    const int edge = count / (tilesPerThread * threads) / gradientLanes * gradientLanes;
    edge_ = std::clamp(edge, smallestTile, largestTile);
    tiles_ = (count + edge_ - 1) / edge_;
  }

  int tiles() const { return tiles_; }
  int edge() const { return edge_; }
  GradientTile tile(int row, int column) const {
    return {row * edge_, std::min(count_, (row + 1) * edge_), column * edge_, std::min(count_, (column + 1) * edge_)};
  }

 private:
  int count_;
  int edge_;
  int tiles_;
};

// The totals of the valid matches (geometry holds them, in ascending match
// order), each pair evaluated once: tile (r, c), c <= r, adds g(i, j) both to
// the totals of its rows and to those of its columns. A total receives its
// terms in ascending order when the tiles run in waves of equal r + c: row
// tile r receives column tiles 0 ... r as rows in waves r ... 2r, then tiles
// r + 1, r + 2, ... as columns in waves 2r + 1, 2r + 2, ... The tiles of one
// wave share no row or column, so they run in parallel.
std::vector<double> passTotals(const GradientGeometry& geometry, bool vectorised) {
  const Tiling tiling(geometry.count);
  std::vector<double> totals(geometry.count, 0.0);
  for (int wave = 0; wave <= 2 * (tiling.tiles() - 1); ++wave) {
    const int firstColumn = std::max(0, wave - (tiling.tiles() - 1));
    const int lastColumn = wave / 2;
    const int tiles = lastColumn - firstColumn + 1;
    const double work = static_cast<double>(tiles) * tiling.edge() * tiling.edge();
    forEachTask(tiles, work, [&](int task) {
      const int column = firstColumn + task;
      accumulateGradientTile(geometry, tiling.tile(wave - column, column), vectorised, totals.data());
    });
  }
  return totals;
}

// Numbers in ascending order, NaN after all of them.
bool numberOrder(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void filterByDisplacementGradient(const std::vector<Match>& matches,
                                  const DisplacementGradientFilterSettings& settings, std::vector<double>& dispgrad,
                                  double& median) {
  const GradientGeometry geometry = gradientGeometry(matches);
  // The matches still taking part, ascending; totals[k] is that of match
  // validPoints[k].
  std::vector<int> validPoints(matches.size());
  for (std::size_t i = 0; i < validPoints.size(); ++i) validPoints[i] = static_cast<int>(i);
  std::vector<double> totals;
  double passMedian = medianReplacement;
  for (;;) {
    totals = passTotals(selectGeometry(geometry, validPoints), settings.vectorised);

    std::vector<double> temp_vector = totals;
    passMedian = selectMedian(temp_vector);
    if (std::fabs(passMedian) < negligibleMedian) passMedian = medianReplacement;

    const double limit = passMedian * settings.dispGradFactor;
    std::vector<int> kept;
    for (std::size_t k = 0; k < validPoints.size(); ++k) {
      if (!(limit < totals[k])) kept.push_back(validPoints[k]);
    }
    if (kept.size() == validPoints.size()) break;
    validPoints = std::move(kept);
  }

  dispgrad.assign(matches.size(), rejectedDispGrad);
  for (std::size_t k = 0; k < validPoints.size(); ++k) dispgrad[validPoints[k]] = totals[k];
  median = passMedian;
}

double selectMedian(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end(), numberOrder);
  return *middle;
}
