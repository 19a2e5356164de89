/*
 * Checks how a long list of marks is thinned to a limit and described in words, and how marks are
 * scaled to a smaller drawing. The thinning table runs from count and limit to the finished text,
 * so step, shown count, digit grouping and ordinal ending are checked together.
 */
#include "views/shown_marks.h"

#include <gtest/gtest.h>

namespace {

struct ThinningCase {
  std::size_t count;
  std::size_t limit;
  const char* text;
};

class Thinned : public testing::TestWithParam<ThinningCase> {};

TEST_P(Thinned, KeepsWithinTheLimitAndSaysHowMany) {
  const Thinning thinning = thinningFor(GetParam().count, GetParam().limit);
  EXPECT_LE(thinning.shown, GetParam().limit);
  EXPECT_EQ(thinning.count, GetParam().count);
  EXPECT_EQ(thinningText(thinning, "matches"), GetParam().text);
}

// The expected numbers fit two divisions rounded up: 53,000 / 2,500 is 21.2, so every 22nd, and
// 53,000 / 22 is 2,409.1, so 2,410 are shown.
INSTANTIATE_TEST_SUITE_P(Counts, Thinned,
                         testing::Values(ThinningCase{2000, 2000, ""},  // all fit
                                         ThinningCase{0, 10, ""},
                                         ThinningCase{8050, 2013, "showing 2,013 of 8,050 matches, every 4th (a: all)"},
                                         ThinningCase{53000, 2500, "showing 2,410 of 53,000 matches, every 22nd (a: all)"},
                                         ThinningCase{2100, 100, "showing 100 of 2,100 matches, every 21st (a: all)"},
                                         ThinningCase{1200, 100, "showing 100 of 1,200 matches, every 12th (a: all)"},
                                         ThinningCase{1234567, 1000,
                                                      "showing 1,000 of 1,234,567 matches, every 1,235th (a: all)"}));

TEST(ScaledMarks, ScaleBothEndsOfAMatchAndEveryKeypoint) {
  const std::vector<Match> matches = scaledMatches({Match({10, 20}, {30, 40})}, 0.25);
  EXPECT_EQ(matches[0].pt1, cv::Point2f(2.5f, 5));
  EXPECT_EQ(matches[0].pt2, cv::Point2f(7.5f, 10));
  EXPECT_EQ(scaledKeypoints({cv::KeyPoint(8, 4, 3)}, 0.5)[0].pt, cv::Point2f(4, 2));
}

}  // namespace
