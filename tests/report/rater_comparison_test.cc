#include "report/rater_comparison.h"

#include <gtest/gtest.h>

#include "report/report_test_folder.h"

namespace {

LandmarkJudgements tower(const std::vector<std::string>& harris,
                         const std::vector<std::string>& klt = {}) {
  LandmarkJudgements landmark;
  landmark.name = "Tower";
  landmark.imageNames = {"a", "b", "c"};
  landmark.answers[0] = answersOf(harris);
  if (!klt.empty()) landmark.answers[1] = answersOf(klt);
  return landmark;
}

const AgreementRow& find(const std::vector<AgreementRow>& rows, int system,
                         const std::string& measure, size_t raterCount) {
  for (const AgreementRow& row : rows)
    if (row.system == system && row.measure == measure && row.raters.size() == raterCount) return row;
  throw std::runtime_error("no row " + measure);
}

}  // namespace

// Ann and Bob differ on HARRIS (a, b) and (c, b); Bob has not judged KLT
// (b, c) and beyond. Self-pairs are left out: 6 HARRIS items.
TEST(CompareRaters, TwoRatersWithKnownDisagreements) {
  const std::vector<RaterResults> raters = {
      raterOf("ann", {tower({"110", "011", "001"}, {"110", "110", "001"})}),
      raterOf("bob", {tower({"100", "011", "011"}, {"110", "11.", "..."})})};
  const std::vector<AgreementRow> rows = compareRaters(raters);

  // HARRIS: agreement on 4 of 6. Ann says match on (a, b), (b, c): 2 of 6;
  // Bob on (b, c), (c, b): 2 of 6; pe = (1/3)(1/3) + (2/3)(2/3) = 5/9,
  // kappa = (4/6 - 5/9) / (4/9) = 1/4.
  const AgreementRow& harrisPercent = find(rows, 0, "percent agreement", 2);
  EXPECT_EQ(harrisPercent.agreement.items, 6);
  EXPECT_DOUBLE_EQ(*harrisPercent.agreement.value, 4.0 / 6);
  const AgreementRow& harrisKappa = find(rows, 0, "Cohen's kappa", 2);
  EXPECT_EQ(harrisKappa.raters, (std::vector<std::string>{"ann", "bob"}));
  EXPECT_NEAR(*harrisKappa.agreement.value, 0.25, 1e-12);

  // KLT: only (a, b), (a, c), (b, a) judged by both, all agreeing, with
  // both categories: kappa 1. Alpha counts the same three items.
  EXPECT_EQ(find(rows, 1, "Cohen's kappa", 2).agreement.items, 3);
  EXPECT_NEAR(*find(rows, 1, "Cohen's kappa", 2).agreement.value, 1.0, 1e-12);
  EXPECT_EQ(find(rows, 1, "Krippendorff's alpha", 2).agreement.items, 3);
  // SIFT: nobody judged anything.
  EXPECT_EQ(find(rows, 2, "Fleiss' kappa", 2).agreement.items, 0);
  EXPECT_FALSE(find(rows, 2, "Fleiss' kappa", 2).agreement.value);
  // Over all systems: 6 + 3 items, 2 disagreements.
  EXPECT_EQ(find(rows, -1, "percent agreement", 2).agreement.items, 9);
  EXPECT_DOUBLE_EQ(*find(rows, -1, "percent agreement", 2).agreement.value, 7.0 / 9);

  const std::vector<Disagreement> differences = findDisagreements(raters);
  ASSERT_EQ(differences.size(), 2u);
  EXPECT_EQ(differences[0].rowImage, "a");
  EXPECT_EQ(differences[0].columnImage, "b");
  EXPECT_EQ(differences[0].answers, (std::vector<Answer>{Answer::match, Answer::mismatch}));
  EXPECT_EQ(differences[1].rowImage, "c");
  EXPECT_EQ(differences[1].columnImage, "b");
  EXPECT_EQ(differences[1].answers, (std::vector<Answer>{Answer::mismatch, Answer::match}));
}

TEST(CompareRaters, ThreeRatersGiveFleissKappaAndEveryPair) {
  const std::vector<RaterResults> raters = {raterOf("a", {tower({"111", "111", "111"})}),
                                            raterOf("b", {tower({"111", "011", "001"})}),
                                            raterOf("c", {tower({"1..", "...", "..."})})};
  const std::vector<AgreementRow> rows = compareRaters(raters);
  int pairs = 0;
  for (const AgreementRow& row : rows) pairs += row.system == 0 && row.measure == "Cohen's kappa";
  EXPECT_EQ(pairs, 3);
  // Rater c judged no distinct pair, so no item has all three: Fleiss'
  // kappa is undefined, while alpha uses the items a and b judged.
  EXPECT_EQ(find(rows, 0, "Fleiss' kappa", 3).agreement.items, 0);
  EXPECT_EQ(find(rows, 0, "Krippendorff's alpha", 3).agreement.items, 6);
}

TEST(CheckSameDataSet, RefusesWithTheFirstDifference) {
  LandmarkJudgements yard;
  yard.name = "Yard";
  yard.imageNames = {"p", "q"};
  LandmarkJudgements otherImages = tower({"111", "111", "111"});
  otherImages.imageNames = {"a", "x", "c"};
  LandmarkJudgements fewerImages;
  fewerImages.name = "Tower";
  fewerImages.imageNames = {"a", "b"};
  LandmarkJudgements noImagesYet;  // an empty landmark file
  noImagesYet.name = "Tower";

  const RaterResults ann = raterOf("ann", {tower({"111", "111", "111"})});
  const std::string differ =
      "rater \"ann\" (/results/ann) and rater \"bob\" (/results/bob) are not of the same data set: ";
  const std::vector<std::pair<std::vector<LandmarkJudgements>, std::string>> cases = {
      {{tower({"111", "111", "111"}), yard},
       "landmark \"Yard\" is in the folder of rater \"bob\" (/results/bob) only"},
      {{}, "landmark \"Tower\" is in the folder of rater \"ann\" (/results/ann) only"},
      {{otherImages}, "landmark \"Tower\", image 2: \"b\" against \"x\""},
      {{fewerImages}, "landmark \"Tower\", image 3: one folder has 3 images, the other 2"},
  };
  for (const auto& [landmarks, error] : cases) {
    try {
      checkSameDataSet({ann, raterOf("bob", landmarks)});
      ADD_FAILURE() << "accepted: " << error;
    } catch (const ReportError& fault) {
      EXPECT_EQ(std::string(fault.what()), differ + error);
    }
  }
  EXPECT_NO_THROW(checkSameDataSet({ann, raterOf("bob", {noImagesYet})}));
}

// A self-pair is no item of the statistics, but a rater who called an image
// a mismatch with itself is listed among the differences, marked.
TEST(FindDisagreements, ListsSelfPairsMarkedWhileTheStatisticsLeaveThemOut) {
  const std::vector<RaterResults> raters = {raterOf("ann", {tower({"110", "011", "001"})}),
                                            raterOf("bob", {tower({"010", "011", "001"})})};
  const std::vector<Disagreement> differences = findDisagreements(raters);
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0].rowImage, "a");
  EXPECT_EQ(differences[0].columnImage, "a");
  EXPECT_TRUE(differences[0].selfPair);
  const std::vector<AgreementRow> rows = compareRaters(raters);
  EXPECT_DOUBLE_EQ(*find(rows, 0, "percent agreement", 2).agreement.value, 1.0);
}
