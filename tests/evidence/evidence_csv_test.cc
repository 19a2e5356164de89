/*
 * Checks how one answered pair becomes a CSV row and how the row is read back. evidenceRow joins
 * pair, evidence and times into cells, csvRecord writes them as a line ending in CRLF, and
 * answeredPairOfRow recovers the pair and the answer. The mark of a taken-back answer is set on
 * the finished row.
 */
#include "evidence/evidence_csv.h"

#include <gtest/gtest.h>

namespace {

const AnsweredPair bridgePair{"bridge", "SIFT", "a", "b", true};

TEST(EvidenceCsv, ARowHoldsEveryColumnInTheAgreedOrder) {
  PairEvidence evidence;
  evidence.rowKeypoints = 412;
  evidence.columnKeypoints = 398;
  evidence.ratioMatches = 120;
  evidence.filteredMatches = 97;
  evidence.homographyInliers = 90;
  evidence.fundamentalInliers = 93;
  evidence.groundTruth = GroundTruthEvidence{{70, 88, 91}, 1.23456};
  const CsvRow row = evidenceRow(bridgePair, evidence, {12.3456, 2500.0004});
  EXPECT_EQ(csvRecord(evidenceHeader()),
            "landmark,system,row_image,column_image,row_keypoints,column_keypoints,ratio_matches,"
            "filtered_matches,ransac_threshold_px,homography_inliers,fundamental_inliers,gt_correct_1px,"
            "gt_correct_3px,gt_correct_5px,gt_corner_error_px,compute_ms,on_screen_ms,answer,taken_back\r\n");
  // Lengths and times are rounded to three decimals: 1.23456 becomes 1.235 and 2500.0004 becomes
  // 2500.000.
  EXPECT_EQ(csvRecord(row), "bridge,SIFT,a,b,412,398,120,97,3.000,90,93,70,88,91,1.235,12.346,2500.000,1,0\r\n");
}

TEST(EvidenceCsv, CellsWithoutAValueAreEmpty) {
  struct Case {
    const char* what;
    PairEvidence evidence;
    const char* line;
  };
  PairEvidence noModel;
  noModel.filteredMatches = 3;
  PairEvidence truthWithoutFit = noModel;
  truthWithoutFit.groundTruth = GroundTruthEvidence{{1, 2, 3}, std::nullopt};
  PairEvidence homographyOnly = truthWithoutFit;
  homographyOnly.filteredMatches = 6;
  homographyOnly.homographyInliers = 6;
  // A corner error of 0 is a value and prints 0.000; an unset one leaves the cell empty.
  homographyOnly.groundTruth->cornerErrorPx = 0;
  const Case cases[] = {
      {"no model, no truth", noModel, "bridge,SIFT,a,b,0,0,0,3,3.000,,,,,,,0.500,1.000,0,0\r\n"},
      {"truth, no fit", truthWithoutFit, "bridge,SIFT,a,b,0,0,0,3,3.000,,,1,2,3,,0.500,1.000,0,0\r\n"},
      {"homography only", homographyOnly, "bridge,SIFT,a,b,0,0,0,6,3.000,6,,1,2,3,0.000,0.500,1.000,0,0\r\n"},
  };
  AnsweredPair mismatch = bridgePair;
  mismatch.isMatch = false;
  for (const Case& c : cases) EXPECT_EQ(csvRecord(evidenceRow(mismatch, c.evidence, {0.5, 1})), c.line) << c.what;
}

TEST(EvidenceCsv, ARowGivesBackItsPairAndAnswer) {
  CsvRow row = evidenceRow(bridgePair, PairEvidence{}, {});
  AnsweredPair read;
  ASSERT_TRUE(answeredPairOfRow(row, read));
  EXPECT_TRUE(read == bridgePair);
  EXPECT_FALSE(isTakenBack(row));
  setTakenBack(row, true);
  EXPECT_TRUE(isTakenBack(row));
  EXPECT_EQ(csvRecord(row).substr(csvRecord(row).size() - 6), ",1,1\r\n");

  // One cell short, the row is refused even though the missing cell is just the taken-back mark.
  CsvRow shortRow(row.begin(), row.end() - 1);
  EXPECT_FALSE(answeredPairOfRow(shortRow, read));
  CsvRow badAnswer = row;
  // The answer stands in the last cell but one; a word there is refused.
  badAnswer[badAnswer.size() - 2] = "yes";
  EXPECT_FALSE(answeredPairOfRow(badAnswer, read));
}

}  // namespace
