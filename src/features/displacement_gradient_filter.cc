// Displacement-gradient filter: scores every match by how much its
// displacement disagrees with those of all other matches, relative to their
// distance, and rejects matches far above the median score.
//
// Steps: g(i, j) for every pair of matches (displacement_gradient_kernels.h);
// then passes: the total S_i of every valid match i is the sum of g(i, j) over
// the other valid matches j, added in ascending j in double, from scratch;
// M is the value at position count / 2 of the sorted totals (1e30 when
// |M| < 1e-20); every valid match with M * dispGradFactor < S_i is rejected.
// Passes repeat until one rejects nothing. Results: dispgrad[i] = S_i of the
// final pass, or 999999 for a rejected match; median = M of the final pass.
//
// Two matches with coinciding midpoints have the gradient 0/0 (NaN) or x/0
// (infinity). A NaN total is never rejected and ranks above every number in
// the median, so M is NaN only when more than half of the totals are.
//
// Speed and memory: while the n x n matrix of gradients fits the budget it is
// computed once (each pair once) and a pass only adds; past the budget every
// pass recomputes the gradients of the valid matches, using O(n) memory.
// Groups of totals are computed in parallel, each total by one lane that
// adds in ascending j, so neither choice nor the thread count changes a bit
// of the results.

#include "features/displacement_gradient_filter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <opencv2/core.hpp>

#include "features/displacement_gradient_kernels.h"
#include "features/feature_system.h"

namespace {

constexpr double rejectedDispGrad = 999999;
constexpr double negligibleMedian = 1e-20;
constexpr double medianReplacement = 1e30;
// Below this many gradient evaluations or additions a step runs on the
// calling thread: handing it to other threads would cost more.
constexpr double parallelWork = 1 << 16;

int groupCount(int count) { return (count + gradientLanes - 1) / gradientLanes; }

std::size_t matrixRowStride(int count) { return static_cast<std::size_t>(groupCount(count)) * gradientLanes; }

// Runs body(group) for every group, in parallel when the work is large.
void forEachGroup(int groups, double work, const std::function<void(int)>& body) {
  if (work < parallelWork || groups < 2) {
    for (int group = 0; group < groups; ++group) body(group);
    return;
  }
  cv::parallel_for_(
      cv::Range(0, groups),
      [&](const cv::Range& range) {
        for (int group = range.start; group < range.end; ++group) body(group);
      },
      groups);
}

// The totals of one pass.
class GradientTotals {
 public:
  virtual ~GradientTotals() = default;
  // Sets totals[i] for every valid match i (valid is ascending); entries of
  // other matches may change too.
  virtual void compute(const std::vector<int>& valid, std::vector<double>& totals) = 0;
};

// The matrix of all gradients, computed once; a total sums column segments
// of the rows of the valid matches, which by symmetry are its row entries.
class MatrixTotals : public GradientTotals {
 public:
  MatrixTotals(const GradientGeometry& geometry, bool vectorised)
      : count_(geometry.count),
        stride_(matrixRowStride(geometry.count)),
        matrix_(new double[static_cast<std::size_t>(geometry.count) * stride_]) {
    const double pairs = 0.5 * count_ * count_;
    forEachGroup(groupCount(count_), pairs, [&](int group) {
      storeGroupGradients(geometry, group * gradientLanes, vectorised, matrix_.get(), stride_);
    });
    for (int row = 0; row < count_; ++row) {
      std::fill(matrix_.get() + row * stride_ + count_, matrix_.get() + (row + 1) * stride_, 0.0);
    }
  }

  // The diagonal is 0, so the own row adds +0 and changes nothing.
  void compute(const std::vector<int>& valid, std::vector<double>& totals) override {
    const double additions = static_cast<double>(valid.size()) * count_;
    forEachGroup(groupCount(count_), additions, [&](int group) {
      const int first = group * gradientLanes;
      double sums[gradientLanes] = {};
      for (int j : valid) {
        const double* segment = matrix_.get() + j * stride_ + first;
        for (int l = 0; l < gradientLanes; ++l) sums[l] += segment[l];
      }
      const int lanes = std::min(gradientLanes, count_ - first);
      for (int l = 0; l < lanes; ++l) totals[first + l] = sums[l];
    });
  }

 private:
  int count_;
  std::size_t stride_;
  std::unique_ptr<double[]> matrix_;
};

// Recomputes the gradients among the valid matches in every pass.
class StreamedTotals : public GradientTotals {
 public:
  StreamedTotals(const GradientGeometry& geometry, bool vectorised) : geometry_(geometry), vectorised_(vectorised) {}

  void compute(const std::vector<int>& valid, std::vector<double>& totals) override {
    const GradientGeometry selected = selectGeometry(geometry_, valid);
    const int count = selected.count;
    const double pairs = static_cast<double>(count) * count;
    forEachGroup(groupCount(count), pairs, [&](int group) {
      const int first = group * gradientLanes;
      double sums[gradientLanes];
      sumGroupGradients(selected, first, vectorised_, sums);
      const int lanes = std::min(gradientLanes, count - first);
      for (int l = 0; l < lanes; ++l) totals[valid[first + l]] = sums[l];
    });
  }

 private:
  const GradientGeometry& geometry_;
  bool vectorised_;
};

// Numbers in ascending order, NaN after all of them.
bool numberOrder(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

std::size_t gradientMatrixBytes(int count) {
  return static_cast<std::size_t>(count) * matrixRowStride(count) * sizeof(double);
}

void runDisplacementGradientFilter(const std::vector<Match>& matches, double dispGradFactor,
                                   const DisplacementGradientSettings& settings, std::vector<double>& dispgrad,
                                   double& median) {
  const int count = static_cast<int>(matches.size());
  const GradientGeometry geometry = gradientGeometry(matches);
  std::unique_ptr<GradientTotals> gradientTotals;
  if (gradientMatrixBytes(count) <= settings.matrixBudgetBytes) {
    gradientTotals = std::make_unique<MatrixTotals>(geometry, settings.vectorised);
  } else {
    gradientTotals = std::make_unique<StreamedTotals>(geometry, settings.vectorised);
  }

  std::vector<int> valid(count);
  for (int i = 0; i < count; ++i) valid[i] = i;
  std::vector<double> totals(count, 0.0);
  std::vector<double> temp_vector;
  double passMedian = medianReplacement;
  for (;;) {
    gradientTotals->compute(valid, totals);

    temp_vector.clear();
    for (int i : valid) temp_vector.push_back(totals[i]);
    passMedian = FeatureSystem::selectMedian(temp_vector);
    if (std::fabs(passMedian) < negligibleMedian) passMedian = medianReplacement;

    const double limit = passMedian * dispGradFactor;
    const auto rejected = [&](int i) { return limit < totals[i]; };
    const auto kept = std::remove_if(valid.begin(), valid.end(), rejected);
    if (kept == valid.end()) break;
    valid.erase(kept, valid.end());
  }

  dispgrad.assign(matches.size(), rejectedDispGrad);
  for (int i : valid) dispgrad[i] = totals[i];
  median = passMedian;
}

void FeatureSystem::filterByDisplacementGradient(const std::vector<Match>& matches, std::vector<double>& dispgrad,
                                                 double& median) {
  runDisplacementGradientFilter(matches, dispGradFactor, DisplacementGradientSettings(), dispgrad, median);
}

double FeatureSystem::pairDisplacementGradient(const Match& first, const Match& second) {
  cv::Point2f point1(midpointCoordinate(first.pt1.x, first.pt2.x), midpointCoordinate(first.pt1.y, first.pt2.y));
  cv::Point2f point2(midpointCoordinate(second.pt1.x, second.pt2.x),
                     midpointCoordinate(second.pt1.y, second.pt2.y));
  const cv::Point2f midDifference = point2 - point1;
  point1 = cv::Point2f(displacementCoordinate(first.pt1.x, first.pt2.x),
                       displacementCoordinate(first.pt1.y, first.pt2.y));
  point2 = cv::Point2f(displacementCoordinate(second.pt1.x, second.pt2.x),
                       displacementCoordinate(second.pt1.y, second.pt2.y));
  const cv::Point2f dispDifference = point2 - point1;
  return gradientFromDifferences(midDifference.x, midDifference.y, dispDifference.x, dispDifference.y);
}

double FeatureSystem::selectMedian(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + values.size() / 2;
  std::nth_element(values.begin(), middle, values.end(), numberOrder);
  return *middle;
}
