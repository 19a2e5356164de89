/*
 * Checks the wording of evidenceSummary for a pair with full evidence, one without truth or model,
 * and one with truth but no fit.
 */
#include "evidence/evidence_summary.h"

#include <gtest/gtest.h>

namespace {

TEST(EvidenceSummary, SaysWhatWasFoundAndWhatIsMissing) {
  PairEvidence full;
  full.rowKeypoints = 412;
  full.columnKeypoints = 398;
  full.ratioMatches = 120;
  full.filteredMatches = 97;
  full.homographyInliers = 90;
  full.fundamentalInliers = 93;
  full.groundTruth = GroundTruthEvidence{{70, 88, 91}, 1.234};
  // Fields left alone keep their defaults: zero matches, no models and no truth.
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
  // 90 inliers of 97 filtered matches give 92.8, shown as 93%. A missing model or truth is named
  // in words, but a missing corner error just leaves its phrase out.
  const Case cases[] = {
      {full,
       "keypoints 412 x 398 | 120 matches, 97 filtered | homography 90 inliers (93%), fundamental 93, at 3 px | "
       "ground truth 70 / 88 / 91 correct at 1 / 3 / 5 px, corners 1.2 px off"},
      {noTruthNoModel,
       "keypoints 10 x 0 | 0 matches, 0 filtered | no homography, no fundamental matrix, at 3 px | no ground truth"},
      {truthWithoutFit,
       "keypoints 10 x 0 | 0 matches, 3 filtered | no homography, no fundamental matrix, at 3 px | "
       "ground truth 1 / 2 / 3 correct at 1 / 3 / 5 px"},
  };
  for (const Case& c : cases) EXPECT_EQ(evidenceSummary(c.evidence), c.summary);
}

}  // namespace
