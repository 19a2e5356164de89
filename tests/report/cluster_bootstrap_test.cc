#include "report/cluster_bootstrap.h"

#include <gtest/gtest.h>

#include "report/judgement_summary.h"
#include "report/rater_comparison.h"
#include "report/report_test_folder.h"

namespace {

// A landmark of imageCount images whose every pair got the same answer.
LandmarkJudgements uniformLandmark(const std::string& name, size_t imageCount, Answer answer,
                                   int system = 0) {
  LandmarkJudgements landmark;
  landmark.name = name;
  for (size_t i = 0; i < imageCount; ++i) landmark.imageNames.push_back("img" + std::to_string(i));
  landmark.answers[system] = AnswerMatrix(imageCount, std::vector<Answer>(imageCount, answer));
  return landmark;
}

// 20 landmarks of 10 images: 8 judged all matches, 12 all mismatches.
std::vector<LandmarkJudgements> clusteredExample() {
  std::vector<LandmarkJudgements> landmarks;
  for (int l = 0; l < 20; ++l)
    landmarks.push_back(
        uniformLandmark("L" + std::to_string(l), 10, l < 8 ? Answer::match : Answer::mismatch));
  return landmarks;
}

}  // namespace

// Answers that cluster by landmark: the pairs say 40% with a narrow Wilson
// interval, but the landmarks are 20 draws, and 8 of 20 varies from about
// 4 to 12 of 20 between samples of landmarks. The bounds are left loose so
// that they hold for any fixed seed; the seed only picks where in them.
TEST(ClusterBootstrap, ClusteredAnswersGetTheWidthOfTheLandmarksNotOfThePairs) {
  const std::vector<SummaryRow> rows = summarizeJudgements(clusteredExample());
  const SummaryRow& harris = rows[rows.size() - featureSystemCount];
  ASSERT_TRUE(harris.overAllLandmarks);
  EXPECT_DOUBLE_EQ(*harris.counts->distinctShare(), 0.4);
  const ShareInterval wilson = *harris.counts->distinctShareInterval();
  EXPECT_NEAR(wilson.low, 0.378, 0.001);  // 720 of 1800 pairs
  EXPECT_NEAR(wilson.high, 0.423, 0.001);
  for (const std::optional<ShareInterval>& cluster :
       {harris.distinctShareCluster, harris.shareCluster, harris.macroDistinctShareCluster}) {
    ASSERT_TRUE(cluster);
    EXPECT_NEAR(cluster->low, 0.20, 0.051);
    EXPECT_NEAR(cluster->high, 0.60, 0.051);
  }
}

TEST(ClusterBootstrap, SameAnswersGiveTheSameIntervalAndLandmarksAlikeNoWidth) {
  const std::vector<LandmarkJudgements> landmarks = clusteredExample();
  // SURF has no answers anywhere: no interval.
  EXPECT_FALSE(summarizeJudgements(landmarks).back().distinctShareCluster);
  const SummaryRow harris = summarizeJudgements(landmarks)[landmarks.size() * featureSystemCount];
  const SummaryRow harrisAgain =
      summarizeJudgements(landmarks)[landmarks.size() * featureSystemCount];
  EXPECT_EQ(harris.distinctShareCluster->low, harrisAgain.distinctShareCluster->low);
  EXPECT_EQ(harris.distinctShareCluster->high, harrisAgain.distinctShareCluster->high);

  // Every landmark at 1 of 2 distinct pairs: any resample gives one half.
  std::vector<LandmarkJudgements> alike;
  for (int l = 0; l < 5; ++l) {
    LandmarkJudgements landmark = uniformLandmark("A" + std::to_string(l), 2, Answer::match);
    (*landmark.answers[0])[0][1] = Answer::mismatch;
    alike.push_back(landmark);
  }
  const SummaryRow pooled = summarizeJudgements(alike)[alike.size() * featureSystemCount];
  EXPECT_DOUBLE_EQ(pooled.distinctShareCluster->low, 0.5);
  EXPECT_DOUBLE_EQ(pooled.distinctShareCluster->high, 0.5);
}

TEST(ClusterBootstrap, UndefinedStatisticsHaveNoInterval) {
  EXPECT_FALSE(clusterBootstrap(0, [](const std::vector<int>&) { return 0.5; }));
  EXPECT_FALSE(
      clusterBootstrap(3, [](const std::vector<int>&) { return std::optional<double>(); }));
  EXPECT_FALSE(pooledShareBootstrap({0, 0}, {0, 0}));
  // Each resample draws as many clusters as there are.
  clusterBootstrap(7, [](const std::vector<int>& weights) {
    int drawn = 0;
    for (int weight : weights) drawn += weight;
    EXPECT_EQ(drawn, 7);
    return std::optional<double>(0);
  });
}

// Two raters who agree within each landmark on whether it matches, but half
// the landmarks are all matches and half all mismatches, and on one landmark
// they disagree throughout: kappa and alpha get intervals from the spread
// between landmarks, the items of one landmark moving together.
TEST(ClusterBootstrap, AgreementIntervalsResampleLandmarks) {
  std::vector<LandmarkJudgements> ann, bob;
  for (int l = 0; l < 10; ++l) {
    const Answer answer = l % 2 == 0 ? Answer::match : Answer::mismatch;
    ann.push_back(uniformLandmark("L" + std::to_string(l), 4, answer));
    const Answer other = l == 0 ? Answer::mismatch : answer;
    bob.push_back(uniformLandmark("L" + std::to_string(l), 4, other));
  }
  const std::vector<AgreementRow> rows = compareRaters({raterOf("ann", ann), raterOf("bob", bob)});
  for (const AgreementRow& row : rows) {
    if (row.system != 0) continue;
    ASSERT_TRUE(row.agreement.value) << row.measure;
    ASSERT_TRUE(row.cluster) << row.measure;
    EXPECT_LE(row.cluster->low, *row.agreement.value) << row.measure;
    EXPECT_GE(row.cluster->high, *row.agreement.value) << row.measure;
    // A resample without landmark L0 agrees perfectly; one with it twice or
    // more falls well below.
    EXPECT_NEAR(row.cluster->high, 1.0, 1e-9) << row.measure;
    EXPECT_LT(row.cluster->low, *row.agreement.value - 0.05) << row.measure;
  }
}
