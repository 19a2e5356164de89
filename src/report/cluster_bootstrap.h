#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "report/wilson_interval.h"

// The percentile bootstrap over clusters (Efron and Tibshirani 1993, ch. 13;
// Davison and Hinkley 1997, sec. 3.8, "resampling clusters"). Answers of one
// landmark are not independent draws: the same photographs recur in every
// pair, and an operator tends to judge a landmark as a whole. Resampling
// whole landmarks with replacement keeps that dependence, so the interval
// widens with the spread between landmarks, where an interval over pairs
// (Wilson's) assumes every pair independent and narrows with the pair count
// alone.
//
// Each resample draws clusterCount clusters with replacement; the statistic
// sees how often each cluster was drawn. The interval runs from the 2.5th
// to the 97.5th percentile of the statistic over the resamples (linear
// between order statistics); resamples where the statistic is undefined
// are left out. Every interval starts from the same seed, so that a report
// of the same answers is the same on every run and every machine (the
// Mersenne Twister's output is fixed by the C++ standard, and indices are
// drawn from it without the library's distributions, which are not).
struct BootstrapPlan {
  int resamples = 2000;        // enough for the 2.5th and 97.5th percentiles to settle
  std::uint64_t seed = 20121;  // any fixed number; stated in the report
};

inline const BootstrapPlan defaultBootstrap;

// weights[i]: how many times cluster i is in the resample.
using ClusterStatistic = std::function<std::optional<double>(const std::vector<int>& weights)>;

// Empty without clusters or when no resample defines the statistic.
std::optional<ShareInterval> clusterBootstrap(size_t clusterCount,
                                              const ClusterStatistic& statistic,
                                              const BootstrapPlan& plan = defaultBootstrap);

// Pooled share over clusters: sum of weighted successes over sum of
// weighted trials.
std::optional<ShareInterval> pooledShareBootstrap(const std::vector<long>& successes,
                                                  const std::vector<long>& trials,
                                                  const BootstrapPlan& plan = defaultBootstrap);

// Mean of the clusters' own values, each cluster weighing the same.
std::optional<ShareInterval> meanBootstrap(const std::vector<double>& values,
                                           const BootstrapPlan& plan = defaultBootstrap);
