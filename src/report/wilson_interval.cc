/*
 * Computes the interval in closed form from two counts, keeping no state.
 */
#include "report/wilson_interval.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double z95 = 1.959963984540054;

}  // namespace

std::optional<ShareInterval> wilsonInterval(long successes, long trials) {
  if (trials <= 0) return std::nullopt;
  const double n = static_cast<double>(trials);
  // successes has to lie between 0 and trials, or the root below may be taken of a negative
  // number.
  const double p = static_cast<double>(successes) / n;
  const double z2 = z95 * z95;
  const double denominator = 1 + z2 / n;
  const double centre = (p + z2 / (2 * n)) / denominator;
  const double half = z95 / denominator * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // The clamps catch rounding at the ends; 0 of 10 gives 0 to about 0.278.
  return ShareInterval{std::max(0.0, centre - half), std::min(1.0, centre + half)};
}
