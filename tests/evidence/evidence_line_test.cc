/*
 * Checks the one-line text evidenceLine makes of a pair's evidence: complete, without truth or
 * model, and with truth but no fitted homography.
 */
#include "evidence/evidence_line.h"

#include <gtest/gtest.h>

namespace {

TEST(EvidenceLine, SaysWhatWasFoundAndWhatIsMissing) {
  PairEvidence full;
  full.rowKeypoints = 412;
  full.columnKeypoints = 398;
  full.ratioMatches = 120;
  full.filteredMatches = 97;
  full.homographyInliers = 90;
  full.fundamentalInliers = 93;
  full.groundTruth = GroundTruthEvidence{{70, 88, 91}, 1.234};
  PairEvidence noTruthNoModel;
  noTruthNoModel.rowKeypoints = 10;
  noTruthNoModel.columnKeypoints = 0;
  PairEvidence truthWithoutFit = noTruthNoModel;
  truthWithoutFit.filteredMatches = 3;
  truthWithoutFit.groundTruth = GroundTruthEvidence{{1, 2, 3}, std::nullopt};

  struct Case {
    const PairEvidence& evidence;
    const char* summary;
  };
  // The percentage is the homography's share of the filtered matches, 90 of 97 or 93%, and the
  // corner error 1.234 is shown with one decimal. Without a corner error its whole phrase is
  // dropped, while a missing model is named as "no H" or "no F".
  const Case cases[] = {
      {full,
       "H inliers 90/97 (93%), F 93, 3 px | GT correct 70/88/91 at 1/3/5 px, corner error 1.2 px | filtered 97 of "
       "120 matches | keypoints 412 x 398"},
      {noTruthNoModel, "no H, no F, 3 px | no GT | filtered 0 of 0 matches | keypoints 10 x 0"},
      {truthWithoutFit, "no H, no F, 3 px | GT correct 1/2/3 at 1/3/5 px | filtered 3 of 0 matches | keypoints 10 x 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(evidenceLine(c.evidence), c.summary);
}

}  // namespace
