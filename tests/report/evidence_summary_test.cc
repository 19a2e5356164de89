#include "report/evidence_summary.h"

#include <gtest/gtest.h>

#include "report/judgements.h"
#include "report/report_test_folder.h"

TEST(EvidenceSummary, VerdictAgainstVerificationAndGroundTruthAccuracy) {
  const std::vector<SystemEvidence> systems =
      summarizeEvidence(parseEvidence(towerEvidence, "evidence.csv"), VerificationRule());
  ASSERT_EQ(systems.size(), 4u);

  // SIFT, self-pair and the taken-back answer left out. Judged a match:
  // (a, b) verified, (b, a) not; accuracies 10/40, 20/40, 30/40 and 2/20,
  // 4/20, 8/20. Judged a mismatch: (a, c) verified at the rule's very
  // bounds, (c, a) and (b, c) not; only (b, c) has ground truth and matches.
  const SystemEvidence& sift = systems[2];
  EXPECT_EQ(sift.match.pairs, 2);
  EXPECT_EQ(sift.match.verified, 1);
  EXPECT_EQ(sift.mismatch.pairs, 3);
  EXPECT_EQ(sift.mismatch.verified, 1);
  EXPECT_EQ(sift.match.groundTruthPairs, 2);
  EXPECT_EQ(sift.mismatch.groundTruthPairs, 1);
  const std::array<double, 3> matchAccuracy = {(0.25 + 0.1) / 2, (0.5 + 0.2) / 2, (0.75 + 0.4) / 2};
  const std::array<double, 3> mismatchAccuracy = {0.1, 0.2, 0.5};
  for (size_t t = 0; t < 3; ++t) {
    EXPECT_DOUBLE_EQ(*sift.match.meanAccuracy[t], matchAccuracy[t]);
    EXPECT_DOUBLE_EQ(*sift.mismatch.meanAccuracy[t], mismatchAccuracy[t]);
  }
  // Not verified: (b, a) reaches the ratio with 14 inliers; (c, a) has no
  // model; (b, c) falls short of the ratio.
  EXPECT_EQ(sift.match.tooFewInliers, 1);
  EXPECT_EQ(sift.match.withoutModel, 0);
  EXPECT_EQ(sift.mismatch.tooFewInliers, 0);
  EXPECT_EQ(sift.mismatch.withoutModel, 1);
  EXPECT_EQ(sift.ransacThresholdsPx, std::set<double>{3});

  const SystemEvidence& harris = systems[0];
  EXPECT_EQ(harris.match.pairs, 0);
  EXPECT_EQ(harris.mismatch.pairs, 1);
  EXPECT_EQ(harris.mismatch.verified, 1);
  EXPECT_FALSE(harris.mismatch.meanAccuracy[0]);  // no ground truth

  // A stricter rule moves (a, b) and (a, c) out of the verified pairs.
  const std::vector<SystemEvidence> strict =
      summarizeEvidence(parseEvidence(towerEvidence, "evidence.csv"), VerificationRule{0.8, 15});
  EXPECT_EQ(strict[2].match.verified, 0);
  EXPECT_EQ(strict[2].mismatch.verified, 0);
}

TEST(ParseEvidence, FaultsNameTheFileAndLine) {
  const std::string good = "Tower,SIFT,a,b,5,5,4,4,3,4,4,,,,,1.0,1.0,1,0\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "evidence.csv: empty, without even its header"},
      {"landmark,system\r\nTower,SIFT\r\n", "evidence.csv:1: the header has no column row_image"},
      {evidenceHeader + good + "Tower,SIFT,a,b,5,5,4,x4,3,4,4,,,,,1.0,1.0,1,0\r\n",
       "evidence.csv:3: filtered_matches is \"x4\" where a count was expected"},
      {evidenceHeader + "Tower,ORB,a,b,5,5,4,4,3,4,4,,,,,1.0,1.0,1,0\r\n",
       "evidence.csv:2: unknown system name \"ORB\", which the folder does not judge"},
      {evidenceHeader + "Tower,SIFT,a,b,5,5,4,4,3,4,4,,,,,1.0,1.0,yes,0\r\n",
       "evidence.csv:2: answer is \"yes\" where 1 or 0 was expected"},
      {evidenceHeader + "Tower,SIFT,a\r\n", "evidence.csv:2: 3 fields where the header has 19"},
      {evidenceHeader + "\"Tower,SIFT\r\n", "evidence.csv:2: a quoted field is not closed: \"\"Tower,SIFT\\r\""},
      {evidenceHeader + "Tower,SIFT,a,b,5,5,4,4,abc,4,4,,,,,1.0,1.0,1,0\r\n",
       "evidence.csv:2: ransac_threshold_px is \"abc\" where a number was expected"},
  };
  for (const auto& [text, error] : cases) {
    try {
      parseEvidence(text, "evidence.csv");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ReportError& fault) {
      EXPECT_EQ(std::string(fault.what()), error);
    }
  }
}

TEST(ParseEvidence, AcceptsAByteOrderMarkAndLineFeedsAlone) {
  std::string unix = "\xEF\xBB\xBF";
  for (char c : towerEvidence)
    if (c != '\r') unix += c;
  const std::vector<EvidenceRow> rows = parseEvidence(unix, "evidence.csv");
  ASSERT_EQ(rows.size(), 7u);  // the taken-back row left out
  EXPECT_EQ(rows.back().landmark, "Notre-Dame, Paris");
}

TEST(ParseEvidence, APairAnsweredTwiceKeepsItsLastRow) {
  const std::vector<EvidenceRow> rows = parseEvidence(
      evidenceHeader + "Tower,SIFT,a,b,5,5,4,40,3,30,4,,,,,1.0,1.0,1,0\r\n" +
          "Tower,KLT,a,b,5,5,4,40,3,30,4,,,,,1.0,1.0,1,0\r\n" +
          "Tower,SIFT,a,b,5,5,4,40,3,10,4,,,,,1.0,1.0,0,0\r\n",
      "evidence.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].system, 2);
  EXPECT_FALSE(rows[0].isMatch);
  EXPECT_EQ(*rows[0].homographyInliers, 10);
  EXPECT_EQ(rows[1].system, 1);
}
