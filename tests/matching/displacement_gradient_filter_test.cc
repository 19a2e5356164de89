#include "matching/displacement_gradient_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/displacement_gradient_kernels.h"
#include "matching/displacement_gradient_oracle.h"
#include "support/scoped_thread_count.h"
#include "support/synthetic_matches.h"

namespace {

constexpr double rejected = 999999;
constexpr double noMedian = 1e30;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

Match shifted(float x, float y, float dx, float dy) { return Match({x, y}, {x + dx, y + dy}); }

struct FilterResult {
  std::vector<double> dispgrad;
  double median = 0;
};

FilterResult filterWith(const std::vector<Match>& matches, const DisplacementGradientFilterSettings& settings) {
  FilterResult result;
  result.dispgrad = {1, 2, 3};  // must be replaced
  filterByDisplacementGradient(matches, settings, result.dispgrad, result.median);
  return result;
}

// With the settings every system's pairs are filtered with.
FilterResult filter(const std::vector<Match>& matches) { return filterWith(matches, {}); }

FilterResult filterWith(const std::vector<Match>& matches, bool vectorised) {
  DisplacementGradientFilterSettings settings;
  settings.vectorised = vectorised;
  return filterWith(matches, settings);
}

// Equal bits, or both NaN (a NaN's payload carries no meaning). Bit for bit
// holds on every machine: the filter and the oracle do the same IEEE double
// operations on the same operands in the same order, the AVX loop's square
// root and division round exactly as the scalar ones do, and the build keeps
// the compiler from fusing a multiply and an add (-ffp-contract=off).
bool sameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  std::uint64_t bitsA, bitsB;
  std::memcpy(&bitsA, &a, sizeof a);
  std::memcpy(&bitsB, &b, sizeof b);
  return bitsA == bitsB;
}

void expectSameResult(const FilterResult& actual, const OracleFilterResult& expected, const std::string& label) {
  ASSERT_EQ(actual.dispgrad.size(), expected.dispgrad.size()) << label;
  EXPECT_TRUE(sameValue(actual.median, expected.median))
      << label << ": median " << actual.median << " instead of " << expected.median;
  for (std::size_t i = 0; i < expected.dispgrad.size(); ++i) {
    ASSERT_TRUE(sameValue(actual.dispgrad[i], expected.dispgrad[i]))
        << label << ": dispgrad[" << i << "] " << actual.dispgrad[i] << " instead of " << expected.dispgrad[i];
  }
}

void expectSameResult(const std::vector<Match>& matches, const OracleFilterResult& expected, bool vectorised,
                      const std::string& label) {
  expectSameResult(filterWith(matches, vectorised), expected, label);
}

void expectSameAsOracle(const std::vector<Match>& matches, bool vectorised, const std::string& label) {
  expectSameResult(matches, oracleDisplacementGradientFilter(matches, 2.0), vectorised, label);
}

// Matches at random positions, all moved by (dx, dy).
std::vector<Match> translatedMatches(int count, float dx, float dy, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> x(0, 4000), y(0, 3000);
  std::vector<Match> matches;
  for (int i = 0; i < count; ++i) {
    const float px = x(random), py = y(random);
    matches.push_back(shifted(px, py, dx, dy));
  }
  return matches;
}

// Small integer coordinates: many equal displacements, coinciding midpoints
// (NaN and infinite gradients) and tied totals.
std::vector<Match> gridMatches(int count, int cells, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> cell(0, cells - 1);
  std::vector<Match> matches;
  for (int i = 0; i < count; ++i) {
    matches.emplace_back(cv::Point2f(cell(random), cell(random)), cv::Point2f(cell(random), cell(random)));
  }
  return matches;
}

// A few matches moving almost alike and a row of matches whose
// displacements grow geometrically: each pass exposes only the next few.
std::vector<Match> escalatingMatches() {
  std::vector<Match> matches;
  for (int i = 0; i < 5; ++i) {
    const float x = 37.0f * i, y = 13.0f * (i % 3);
    matches.emplace_back(cv::Point2f(x, y), cv::Point2f(x + 3, y + 0.25f * (i % 2)));
  }
  for (int k = 0; k < 30; ++k) {
    const float x = 20.0f * k + 5, y = 100.0f + 7 * (k % 3);
    matches.emplace_back(cv::Point2f(x, y), cv::Point2f(x + 3, y + std::pow(1.35f, k)));
  }
  return matches;
}

}  // namespace

TEST(PairDisplacementGradient, RatioOfDisplacementChangeToMidpointDistance) {
  const Match a = shifted(0, 0, 5, 0);
  const Match d = shifted(30, 0, 5, 40);
  EXPECT_DOUBLE_EQ(displacementGradient(a, d), 40 / std::sqrt(30.0 * 30.0 + 20.0 * 20.0));
  EXPECT_TRUE(sameValue(displacementGradient(a, d), displacementGradient(d, a)));
  EXPECT_EQ(displacementGradient(a, shifted(17, 3, 5, 0)), 0.0);
}

TEST(PairDisplacementGradient, CoincidingMidpointsGiveNaNOrInfinity) {
  const Match m({0, 0}, {10, 10});
  EXPECT_TRUE(std::isnan(displacementGradient(m, m)));
  EXPECT_TRUE(std::isinf(displacementGradient(m, Match({10, 10}, {0, 0}))));
}

TEST(PairDisplacementGradient, RoundsMidpointsAndDifferencesToFloat) {
  // The midpoint of 1 and 1 + 2^-23 lies between two floats and rounds to
  // even; in double the midpoints would differ and g would be finite.
  const float next = std::nextafter(1.0f, 2.0f);
  const Match m({1, 0}, {1, 0});
  const Match other({1, 0}, {next, 0});
  EXPECT_TRUE(sameValue(displacementGradient(m, other), oracleGradient(m, other)));
  EXPECT_TRUE(std::isinf(displacementGradient(m, other)));
}

TEST(SelectMedian, UpperMiddleOfSortedValuesWithNaNLast) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{7}, 7},
      {{4, 1}, 4},
      {{3, 1, 2}, 2},
      {{5, 2, 9, 1}, 5},
      {{3, notANumber, 1, notANumber, 2}, 3},
      {{notANumber, 1}, notANumber},
      {{notANumber, notANumber, 0.5}, notANumber},
  };
  for (const Case& c : cases) {
    std::vector<double> values = c.values;
    EXPECT_TRUE(sameValue(selectMedian(values), c.median)) << "case with " << c.values.size();
  }
}

TEST(DisplacementGradientFilter, WorkedExampleRejectsTheDivergingMatch) {
  const std::vector<Match> matches = {shifted(0, 0, 5, 0), shifted(10, 0, 5, 0), shifted(20, 0, 5, 0),
                                      shifted(30, 0, 5, 40)};
  // First pass: every total is the gradient towards the fourth match.
  double firstTotals[4] = {};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (j != i) firstTotals[i] += displacementGradient(matches[i], matches[j]);
    }
  }
  EXPECT_NEAR(firstTotals[0], 1.109, 1e-3);
  EXPECT_NEAR(firstTotals[1], 1.414, 1e-3);
  EXPECT_NEAR(firstTotals[2], 1.789, 1e-3);
  EXPECT_NEAR(firstTotals[3], 4.312, 1e-3);

  // The sessions filter with twice the median.
  EXPECT_EQ(DisplacementGradientFilterSettings().dispGradFactor, 2.0);
  const FilterResult result = filter(matches);
  EXPECT_EQ(result.dispgrad, (std::vector<double>{0, 0, 0, rejected}));
  EXPECT_EQ(result.median, noMedian);
}

TEST(DisplacementGradientFilter, FewMatchesAndPureTranslations) {
  const double g = displacementGradient(shifted(0, 0, 1, 2), shifted(30, 40, 4, -2));
  struct Case {
    const char* name;
    std::vector<Match> matches;
    std::vector<double> dispgrad;
    double median;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}, noMedian},
      {"one", {shifted(3, 4, 5, 6)}, {0}, noMedian},
      {"two", {shifted(0, 0, 1, 2), shifted(30, 40, 4, -2)}, {g, g}, g},
      {"two moving alike", {shifted(0, 0, 1, 2), shifted(30, 40, 1, 2)}, {0, 0}, noMedian},
      {"translation",
       {shifted(0, 0, 7, -3), shifted(50, 9, 7, -3), shifted(12, 80, 7, -3), shifted(99, 99, 7, -3),
        shifted(5, 60, 7, -3)},
       {0, 0, 0, 0, 0},
       noMedian},
  };
  for (const Case& c : cases) {
    const FilterResult result = filter(c.matches);
    EXPECT_EQ(result.dispgrad, c.dispgrad) << c.name;
    EXPECT_EQ(result.median, c.median) << c.name;
  }
}

TEST(DisplacementGradientFilter, TotalExactlyAtTheThresholdSurvives) {
  // a and b move alike; c lies as far from both, so the totals are g, g and
  // exactly 2g, and the median is g.
  const std::vector<Match> matches = {shifted(0, 0, 0, 0), shifted(20, 0, 0, 0), shifted(7, 30, 6, 0)};
  const double g = displacementGradient(matches[0], matches[2]);
  ASSERT_EQ(g, displacementGradient(matches[1], matches[2]));
  const FilterResult result = filter(matches);
  EXPECT_EQ(result.dispgrad, (std::vector<double>{g, g, 2 * g}));
  EXPECT_EQ(result.median, g);
}

TEST(DisplacementGradientFilter, NaNTotalsAreKeptAndRankLast) {
  // Two identical matches give each other 0/0; the third match moves
  // differently, and its total is a number.
  const Match twin = shifted(0, 0, 1, 1);
  const FilterResult mostlyNaN = filter({twin, twin, shifted(40, 0, 9, 9)});
  ASSERT_EQ(mostlyNaN.dispgrad.size(), 3u);
  EXPECT_TRUE(std::isnan(mostlyNaN.dispgrad[0]));
  EXPECT_TRUE(std::isnan(mostlyNaN.dispgrad[1]));
  EXPECT_GT(mostlyNaN.dispgrad[2], 0);
  EXPECT_TRUE(std::isnan(mostlyNaN.median));

  // Coinciding midpoints with different displacements: an infinite total,
  // rejected once the median is a number.
  const std::vector<Match> withInfinity = {Match({0, 0}, {10, 10}), Match({10, 10}, {0, 0}), shifted(50, 0, 1, 1),
                                           shifted(60, 20, 1, 1), shifted(70, 0, 1, 1)};
  const FilterResult result = filter(withInfinity);
  EXPECT_EQ(result.dispgrad[0], rejected);
  EXPECT_EQ(result.dispgrad[1], rejected);
  EXPECT_EQ(result.median, noMedian);
}

TEST(DisplacementGradientFilter, MatchesOracleOnVariedMatchSets) {
  struct Case {
    std::string name;
    std::vector<Match> matches;
  };
  std::vector<Case> cases;
  for (int count : {3, 7, 8, 9, 16, 17, 100, 257}) {
    cases.push_back({"homography " + std::to_string(count), homographyMatches(count, 0.2, count)});
    cases.push_back({"grid " + std::to_string(count), gridMatches(count, 4, count)});
  }
  cases.push_back({"outliers only", homographyMatches(150, 1.0, 5)});
  cases.push_back({"one point", gridMatches(60, 1, 1)});
  cases.push_back({"self pair", translatedMatches(300, 0, 0, 7)});
  cases.push_back({"translation", translatedMatches(300, 3.5f, -1, 8)});
  std::vector<Match> nearlyTranslated = translatedMatches(300, 2, 2, 9);
  nearlyTranslated[37].pt2.x += 1;
  nearlyTranslated[290].pt2.y -= 50;
  cases.push_back({"nearly a translation", nearlyTranslated});
  cases.push_back({"escalating", escalatingMatches()});
  ASSERT_GE(oracleDisplacementGradientFilter(escalatingMatches(), 2.0).passes, 10);

  for (bool vectorised : {true, false}) {
    for (const Case& c : cases) {
      expectSameAsOracle(c.matches, vectorised, c.name + (vectorised ? " vectorised" : " scalar"));
    }
  }
}

TEST(DisplacementGradientFilter, RejectsByTheFactorItIsGiven) {
  const std::vector<Match> matches = homographyMatches(400, 0.3, 7);
  std::vector<long> keptCounts;
  for (double factor : {1.2, 2.0, 4.0}) {
    DisplacementGradientFilterSettings settings;
    settings.dispGradFactor = factor;
    const FilterResult actual = filterWith(matches, settings);
    expectSameResult(actual, oracleDisplacementGradientFilter(matches, factor), "factor " + std::to_string(factor));
    keptCounts.push_back(std::count_if(actual.dispgrad.begin(), actual.dispgrad.end(),
                                       [](double total) { return total != rejected; }));
  }
  EXPECT_LT(keptCounts[0], keptCounts[1]);
  EXPECT_LT(keptCounts[1], keptCounts[2]);
}

TEST(DisplacementGradientFilter, MatchesOracleAroundTileEdges) {
  // On one thread the tiles are 32 matches wide.
  const ScopedThreadCount oneThread(1);
  for (int count : {31, 32, 33, 63, 64, 65, 97}) {
    expectSameAsOracle(homographyMatches(count, 0.3, 100 + count), true, std::to_string(count) + " matches");
  }
}

TEST(DisplacementGradientFilter, ThreadCountChangesNothing) {
  // The tile width follows the thread count (248 matches on one thread, 120
  // on two, 80 on three), and from two threads on the tiles of a wave run in
  // parallel.
  const std::vector<Match> matches = homographyMatches(2000, 0.2, 42);
  const OracleFilterResult expected = oracleDisplacementGradientFilter(matches, 2.0);
  for (int useThreads : {1, 2, 3}) {
    const ScopedThreadCount threadCount(useThreads);
    expectSameResult(matches, expected, true, std::to_string(useThreads) + " threads");
  }
}
