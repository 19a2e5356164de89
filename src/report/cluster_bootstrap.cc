/*
 * Puts a 95% percentile interval around a statistic by redrawing whole clusters with replacement.
 * clusterBootstrap owns the loop: it seeds a generator from the plan, counts how often each
 * cluster is drawn, hands the counts to the statistic as weights and reads two quantiles off the
 * sorted results. The pooled share and the mean are lambdas passed to that loop, so for the same
 * cluster count and plan both see the same draws.
 */
#include "report/cluster_bootstrap.h"

#include <algorithm>
#include <random>

namespace {

constexpr double lowerQuantile = 0.025;
constexpr double upperQuantile = 0.975;

// Uniform in [0, n) by rejection, the same on every standard library.
size_t drawIndex(std::mt19937_64& random, size_t n) {
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  // The largest multiple of range up to the generator's maximum. Values from there on are redrawn,
  // since the remainder would otherwise favour low indices: for n = 10 the maximum ends in 615,
  // the limit in 610, and six values are rejected. n must not be 0.
  const std::uint64_t limit = std::mt19937_64::max() - std::mt19937_64::max() % range;
  std::uint64_t value = 0;
  do value = random();
  while (value >= limit);
  return static_cast<size_t>(value % range);
}

// The q-quantile of sorted values, linear between order statistics.
double quantile(const std::vector<double>& sorted, double q) {
  // With 2000 values and q = 0.025 the position is 49.975, so the result lies 0.975 of the way
  // from sorted[49] to sorted[50]. sorted must not be empty.
  const double position = q * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(position);
  const size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

}  // namespace

std::optional<ShareInterval> clusterBootstrap(size_t clusterCount,
                                              const ClusterStatistic& statistic,
                                              const BootstrapPlan& plan) {
  if (clusterCount == 0) return std::nullopt;
  std::mt19937_64 random(plan.seed);
  std::vector<double> values;
  values.reserve(static_cast<size_t>(plan.resamples));
  std::vector<int> weights(clusterCount);
  for (int r = 0; r < plan.resamples; ++r) {
    std::fill(weights.begin(), weights.end(), 0);
    for (size_t draw = 0; draw < clusterCount; ++draw) ++weights[drawIndex(random, clusterCount)];
    if (const std::optional<double> value = statistic(weights)) values.push_back(*value);
  }
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return ShareInterval{quantile(values, lowerQuantile), quantile(values, upperQuantile)};
}

std::optional<ShareInterval> pooledShareBootstrap(const std::vector<long>& successes,
                                                  const std::vector<long>& trials,
                                                  const BootstrapPlan& plan) {
  return clusterBootstrap(
      trials.size(),
      [&](const std::vector<int>& weights) -> std::optional<double> {
        double hits = 0, total = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
          hits += static_cast<double>(weights[i]) * static_cast<double>(successes[i]);
          total += static_cast<double>(weights[i]) * static_cast<double>(trials[i]);
        }
        // The resample drew only clusters without trials, so it has no share and is left out.
        if (total == 0) return std::nullopt;
        return hits / total;
      },
      plan);
}

std::optional<ShareInterval> meanBootstrap(const std::vector<double>& values,
                                           const BootstrapPlan& plan) {
  return clusterBootstrap(
      values.size(),
      [&](const std::vector<int>& weights) -> std::optional<double> {
        double sum = 0;
        for (size_t i = 0; i < weights.size(); ++i) sum += weights[i] * values[i];
        // The weights add up to values.size(), which makes it the right divisor for the weighted
        // sum.
        return sum / static_cast<double>(values.size());
      },
      plan);
}
