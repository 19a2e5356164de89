#pragma once

#include <optional>

// The Wilson score interval (Wilson 1927; Agresti and Coull 1998 compare it
// with the alternatives) for a share of successes among trials, at 95%
// confidence (z = 1.959964, the normal quantile of 0.975):
//
//   centre = (p + z^2 / 2n) / (1 + z^2 / n)
//   half   = z / (1 + z^2 / n) * sqrt(p (1 - p) / n + z^2 / 4n^2)
//
// with p = successes / n. Unlike p +- z sqrt(p (1 - p) / n) it stays inside
// [0, 1] and keeps a width at 0 of n and n of n.
struct ShareInterval {
  double low = 0;
  double high = 0;
};

// Empty when there are no trials.
std::optional<ShareInterval> wilsonInterval(long successes, long trials);
