#include "report/rater_agreement.h"

#include <gtest/gtest.h>

namespace {

// Rows of equal length, one character per rater: a digit is a category,
// '.' a missing rating.
RatingTable table(const std::vector<std::string>& items) {
  RatingTable ratings;
  for (const std::string& item : items) {
    std::vector<std::optional<int>> row;
    for (char c : item) row.push_back(c == '.' ? std::nullopt : std::optional<int>(c - '0'));
    ratings.push_back(row);
  }
  return ratings;
}

// Two raters, ten items: agreement on 7; rater 0 says 1 six times, rater 1
// five times, so pe = 0.6 x 0.5 + 0.4 x 0.5 = 0.5 and kappa = (0.7 - 0.5) / 0.5.
const RatingTable twoRaters =
    table({"11", "11", "11", "11", "10", "10", "00", "00", "00", "01"});

}  // namespace

TEST(CohensKappa, HandComputedTables) {
  struct Case {
    std::string what;
    RatingTable ratings;
    long items;
    std::optional<double> kappa;
  };
  const std::vector<Case> cases = {
      {"worked example", twoRaters, 10, 0.4},
      {"perfect agreement on both categories", table({"11", "00", "11", "00"}), 4, 1.0},
      {"always opposite, one category each", table({"10", "10", "10"}), 3, 0.0},
      {"always opposite, both categories", table({"10", "01"}), 2, -1.0},
      {"a single category: undefined", table({"11", "11", "11"}), 3, std::nullopt},
      {"items only one rater judged are left out", table({"11", "00", "1.", ".0"}), 2, 1.0},
      {"no item both judged", table({"1.", ".0"}), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const Agreement agreement = cohensKappa(c.ratings, 0, 1);
    EXPECT_EQ(agreement.items, c.items) << c.what;
    ASSERT_EQ(agreement.value.has_value(), c.kappa.has_value()) << c.what;
    if (c.kappa) {
      EXPECT_NEAR(*agreement.value, *c.kappa, 1e-12) << c.what;
    }
  }
}

TEST(PercentAgreement, CountsItemsEveryRaterJudged) {
  EXPECT_DOUBLE_EQ(*percentAgreement(twoRaters).value, 0.7);
  const Agreement three = percentAgreement(table({"111", "110", "000", "0.0"}));
  EXPECT_EQ(three.items, 3);
  EXPECT_DOUBLE_EQ(*three.value, 2.0 / 3);
  EXPECT_FALSE(percentAgreement(table({"1.", ".1"})).value);
}

TEST(FleissKappa, HandComputedTables) {
  // Per item the share of agreeing rater pairs: 1, 1/3, 1, 1/3, mean 2/3;
  // category shares 6/12 each, so Pe = 0.5 and kappa = (2/3 - 0.5) / 0.5.
  const Agreement worked = fleissKappa(table({"111", "110", "000", "100"}));
  EXPECT_EQ(worked.items, 4);
  EXPECT_NEAR(*worked.value, 1.0 / 3, 1e-12);

  EXPECT_NEAR(*fleissKappa(table({"111", "000"})).value, 1.0, 1e-12);
  EXPECT_FALSE(fleissKappa(table({"111", "111"})).value);  // a single category
  // Items not judged by every rater are left out.
  const Agreement partial = fleissKappa(table({"111", "000", "1.0"}));
  EXPECT_EQ(partial.items, 2);
  EXPECT_NEAR(*partial.value, 1.0, 1e-12);
}

// Krippendorff, "Computing Krippendorff's alpha-reliability" (2011), the
// example of 4 observers, 12 units and nominal values 1 to 5 with missing
// values: alpha = 0.743. Units are rows, observers A, B, C, D columns.
TEST(KrippendorffsAlpha, TextbookExampleWithMissingValues) {
  const RatingTable ratings = table({
      "1.11", "2232", "3333", "3333", "2222", "1234",
      "4444", "1121", "2222", ".555", "..11", ".3..",
  });
  const Agreement alpha = krippendorffsAlpha(ratings);
  EXPECT_EQ(alpha.items, 11);  // the last unit has a single value
  EXPECT_NEAR(*alpha.value, 0.743, 0.0005);
}

TEST(KrippendorffsAlpha, EdgeCases) {
  EXPECT_NEAR(*krippendorffsAlpha(table({"11", "00", "11"})).value, 1.0, 1e-12);
  EXPECT_FALSE(krippendorffsAlpha(table({"11", "11"})).value);  // a single category
  EXPECT_FALSE(krippendorffsAlpha(table({"1.", ".0"})).value);  // no unit with two values
  // Two raters, no missing value: alpha = 1 - (n - 1) Do / De with n = 20
  // pairable values; 6 disagreeing pairs counted both ways, margins 11 and 9:
  // 1 - 19 x 6 / (400 - 121 - 81) = 1 - 114 / 198.
  EXPECT_NEAR(*krippendorffsAlpha(twoRaters).value, 1 - 114.0 / 198, 1e-12);
}
