#include "report/judgement_summary.h"

#include <gtest/gtest.h>

#include "report/results_file_reader.h"
#include "report/report_test_folder.h"

namespace {

void expectCounts(const JudgementCounts& counts, std::vector<long> expected) {
  EXPECT_EQ((std::vector<long>{counts.pairsTotal, counts.pairsJudged, counts.pairsMatched, counts.distinctPairsJudged,
                               counts.distinctPairsMatched, counts.symmetricPairs,
                               counts.symmetricPairsAgreeing}),
            expected);
}

}  // namespace

TEST(CountJudgements, WorkedExampleFigures) {
  const LandmarkJudgements tower = parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv");

  // HARRIS: matches on the diagonal and (b, c); (c, b) disagrees with it.
  const JudgementCounts harris = countJudgements(*tower.answers[0]);
  expectCounts(harris, {9, 9, 4, 6, 1, 3, 2});
  EXPECT_DOUBLE_EQ(*harris.share(), 4.0 / 9);
  EXPECT_DOUBLE_EQ(*harris.distinctShare(), 1.0 / 6);
  EXPECT_DOUBLE_EQ(*harris.symmetryAgreement(), 2.0 / 3);

  // KLT: (a, b) and (b, a) both match, every pair agrees with its mirror.
  const JudgementCounts klt = countJudgements(*tower.answers[1]);
  expectCounts(klt, {9, 9, 5, 6, 2, 3, 3});
  EXPECT_DOUBLE_EQ(*klt.share(), 5.0 / 9);
  EXPECT_DOUBLE_EQ(*klt.distinctShare(), 2.0 / 6);
  EXPECT_DOUBLE_EQ(*klt.symmetryAgreement(), 1.0);
}

TEST(CountJudgements, OneImageHasNoDistinctPairs) {
  const JudgementCounts counts = countJudgements(answersOf({"0"}));
  expectCounts(counts, {1, 1, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(*counts.share(), 0.0);
  EXPECT_FALSE(counts.distinctShare());
  EXPECT_FALSE(counts.symmetryAgreement());
}

TEST(SummarizeJudgements, PoolsEachSystemOverTheLandmarksThatHaveItsBlock) {
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv"),
      parseLandmarkFile("HARRIS,p,q\np,1,1,\nq,0,1,\nSIFT,p,q\np,1,0,\nq,0,0,\n", "Bridge",
                        "Bridge.csv")};
  const std::vector<SummaryRow> rows = summarizeJudgements(landmarks);
  ASSERT_EQ(rows.size(), 12u);

  for (size_t i = 0; i < 8; ++i) {
    EXPECT_FALSE(rows[i].overAllLandmarks);
    EXPECT_EQ(rows[i].landmark, i < 4 ? "Tower" : "Bridge");
    EXPECT_EQ(rows[i].system, static_cast<int>(i % 4));
  }
  EXPECT_FALSE(rows[2].counts);  // Tower SIFT
  EXPECT_FALSE(rows[5].counts);  // Bridge KLT

  for (int system = 0; system < featureSystemCount; ++system) {
    EXPECT_TRUE(rows[8 + system].overAllLandmarks);
    EXPECT_EQ(rows[8 + system].landmark, "");
    EXPECT_EQ(rows[8 + system].system, system);
  }
  expectCounts(*rows[8].counts, {9 + 4, 9 + 4, 4 + 3, 6 + 2, 1 + 1, 3 + 1, 2 + 0});  // HARRIS on both
  // The total over all landmarks counts every landmark's pairs, also where
  // the system has no answers, so that a partial rater does not look done.
  expectCounts(*rows[9].counts, {9 + 4, 9, 5, 6, 2, 3, 3});   // KLT on Tower only
  expectCounts(*rows[10].counts, {9 + 4, 4, 1, 2, 0, 1, 1});  // SIFT on Bridge only
  EXPECT_FALSE(rows[11].counts);                             // SURF nowhere
  for (const SummaryRow& row : rows) EXPECT_EQ(row.pairsTotal, row.overAllLandmarks ? 13 : row.landmark == "Tower" ? 9 : 4);
}

// A block in progress: unjudged cells count only in the total, and a pair
// is checked for symmetry only once both of its orders are judged.
TEST(CountJudgements, UnjudgedCellsCountOnlyInTheTotal) {
  const JudgementCounts counts = countJudgements(answersOf({"11.", "1..", "..."}));
  expectCounts(counts, {9, 3, 3, 2, 2, 1, 1});
  EXPECT_DOUBLE_EQ(*counts.share(), 1.0);
  EXPECT_DOUBLE_EQ(*counts.symmetryAgreement(), 1.0);
}

TEST(SummarizeJudgements, StatusesAndMacroAverageOverLandmarks) {
  LandmarkJudgements big;  // 3 images: 1 of 6 distinct pairs a match
  big.name = "Big";
  big.imageNames = {"a", "b", "c"};
  big.answers[0] = answersOf({"100", "011", "001"});
  big.answers[1] = answersOf({"1..", "...", "..."});
  big.listedInJournal = true;
  LandmarkJudgements small;  // 2 images: both distinct pairs a match
  small.name = "Small";
  small.imageNames = {"p", "q"};
  small.answers[0] = answersOf({"11", "11"});
  small.listedInJournal = true;
  LandmarkJudgements unlisted = small;  // from a folder without journal
  unlisted.name = "Old";
  unlisted.listedInJournal = false;
  unlisted.answers[0].reset();

  const std::vector<SummaryRow> rows = summarizeJudgements({big, small, unlisted});
  ASSERT_EQ(rows.size(), 16u);
  const std::vector<BlockStatus> statuses = {
      BlockStatus::complete, BlockStatus::partial, BlockStatus::notStarted, BlockStatus::notStarted,
      BlockStatus::complete, BlockStatus::notStarted, BlockStatus::notStarted, BlockStatus::notStarted,
      BlockStatus::missing, BlockStatus::missing, BlockStatus::missing, BlockStatus::missing,
      // over all landmarks: HARRIS is missing on Old, KLT partial on Big
      BlockStatus::partial, BlockStatus::partial, BlockStatus::notStarted, BlockStatus::notStarted};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].status, statuses[i]) << "row " << i;

  const SummaryRow& harris = rows[12];
  // Pooled: (1 + 2) of (6 + 2) distinct pairs; macro: (1/6 + 2/2) / 2.
  EXPECT_DOUBLE_EQ(*harris.counts->distinctShare(), 3.0 / 8);
  EXPECT_DOUBLE_EQ(*harris.macroDistinctShare, (1.0 / 6 + 1.0) / 2);
  EXPECT_EQ(harris.landmarksAveraged, 2);
  // Not started and missing blocks still count their pairs in the total.
  EXPECT_EQ(rows[2].pairsTotal, 9);   // Big, SIFT: not started
  EXPECT_EQ(rows[8].pairsTotal, 4);   // Old, HARRIS: missing
  EXPECT_EQ(rows[14].pairsTotal, 9 + 4 + 4);
  // KLT's only answer is a self-pair: no distinct share to average.
  EXPECT_FALSE(rows[13].macroDistinctShare);
  EXPECT_EQ(rows[13].landmarksAveraged, 0);
}
