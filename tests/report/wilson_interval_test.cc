#include "report/wilson_interval.h"

#include <gtest/gtest.h>

// Expected bounds worked out by hand from the closed form with z = 1.959964
// (for 0 of n the upper bound is z^2 / (n + z^2), for n of n the lower bound
// n / (n + z^2)).
TEST(WilsonInterval, MatchesHandComputedBounds) {
  struct Case {
    long successes, trials;
    double low, high;
  };
  const std::vector<Case> cases = {
      {0, 10, 0.0, 0.277533},    // 0 of n: starts at 0, keeps a width
      {10, 10, 0.722467, 1.0},   // n of n: ends at 1
      {1, 6, 0.030053, 0.563503},
      {3, 8, 0.136844, 0.694258},
      {0, 1, 0.0, 0.793451},
      {1, 1, 0.206549, 1.0},
  };
  for (const Case& c : cases) {
    const std::optional<ShareInterval> interval = wilsonInterval(c.successes, c.trials);
    ASSERT_TRUE(interval) << c.successes << " of " << c.trials;
    EXPECT_NEAR(interval->low, c.low, 1e-6) << c.successes << " of " << c.trials;
    EXPECT_NEAR(interval->high, c.high, 1e-6) << c.successes << " of " << c.trials;
  }
}

TEST(WilsonInterval, NoTrialsHaveNoInterval) { EXPECT_FALSE(wilsonInterval(0, 0)); }
