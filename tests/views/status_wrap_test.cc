/*
 * Checks how a status text is broken into lines of a given width, with the measuring function
 * passed in by the caller. The breaks are tried at the bars first, then at spaces, then inside a
 * word.
 */
#include "views/status_wrap.h"

#include <gtest/gtest.h>

namespace {

// One unit per character, so the widths in the table are character counts.
int characters(const std::string& text) { return static_cast<int>(text.size()); }

struct WrapCase {
  const char* name;
  const char* status;
  int width;
  std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WrapStatus : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapStatus, BreaksBetweenPartsFirstAndNeverExceedsTheWidth) {
  const WrapCase& c = GetParam();
  const std::vector<std::string> lines = wrapStatus(c.status, c.width, characters);
  EXPECT_EQ(lines, c.lines);
  for (const std::string& line : lines) EXPECT_LE(characters(line), c.width) << line;
}

// At width 12, "recorded match" needs 14, so "recorded" stands alone, while "match for a" fits
// with 11. A bar at a break is dropped. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Widths, WrapStatus,
    testing::Values(WrapCase{"AllOnOneLine", "undone: a -> b | view d | h: help", 40,
                             {"undone: a -> b | view d | h: help"}},
                    WrapCase{"BetweenParts", "undone: a -> b | view d | h: help", 25,
                             {"undone: a -> b | view d", "h: help"}},
                    WrapCase{"APartTooWideBreaksAtSpaces", "recorded match for a -> b | h: help", 12,
                             {"recorded", "match for a", "-> b", "h: help"}},
                    WrapCase{"AWordTooWideBreaksWhereItMust", "abcdefghij | k", 4, {"abcd", "efgh", "ij", "k"}},
                    WrapCase{"Empty", "", 10, {}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

}  // namespace
