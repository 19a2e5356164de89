/*
 * Checks what computePairEvidence finds for one pair of images: how many matches survive each
 * stage, which of them fit a homography or a fundamental matrix, and how they compare with a given
 * truth. Input wraps synthetic matches as a MatchedPair and lets them all pass the filter unless a
 * test changes dispgrad. Expected distances come from projected(), written out here so that they
 * do not depend on the code being tested.
 */
#include "evidence/pair_evidence.h"

#include <gtest/gtest.h>

#include "support/synthetic_matches.h"

namespace {

const cv::Size viewSize(800, 640);  // that of homographyMatches

struct Input {
  std::vector<Match> matches;
  std::vector<double> dispgrad;

  // All matches pass the filter: 0 < median 1 x factor 2.
  explicit Input(std::vector<Match> all) : matches(std::move(all)), dispgrad(matches.size(), 0) {}

  MatchedPair pair() const { return {300, 280, matches, dispgrad, 1.0, 2.0, viewSize}; }
};

// p mapped by h, written out in full.
cv::Point2d projected(const cv::Matx33d& h, const cv::Point2f& p) {
  const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
  return {(h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w, (h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w};
}

// The reprojection distance of each match under h.
std::vector<double> reprojectionDistances(const std::vector<Match>& matches, const cv::Matx33d& h) {
  std::vector<double> distances;
  for (const Match& m : matches) {
    const cv::Point2d p = projected(h, m.pt1);
    distances.push_back(std::hypot(p.x - m.pt2.x, p.y - m.pt2.y));
  }
  return distances;
}

const cv::Matx33d sequenceHomography(0.76, -0.30, 225.7, 0.33, 1.01, -77.0, 3.5e-4, -1.4e-5, 1.0);

TEST(PairEvidence, CountsTheStagesAndFitsOnlyTheFilteredMatches) {
  Input input(homographyMatches(400, 0.3, 7));
  // Half the matches rejected by the filter, one without a value.
  for (std::size_t i = 0; i < input.dispgrad.size(); i += 2) input.dispgrad[i] = 999999;
  // The loop rejects the 200 even positions, 999999 being over the limit of 2. Removing the last
  // value takes away position 399, an odd one, which leaves 200 - 1 = 199 matches.
  input.dispgrad.pop_back();
  const PairEvidence evidence = computePairEvidence(input.pair(), std::nullopt);

  EXPECT_EQ(evidence.rowKeypoints, 300);
  EXPECT_EQ(evidence.columnKeypoints, 280);
  EXPECT_EQ(evidence.ratioMatches, 400);
  EXPECT_EQ(evidence.filteredMatches, 199);
  ASSERT_EQ(evidence.filtered.size(), 199u);
  // Match 0 was rejected, so the first filtered match is match 1: the order is kept.
  EXPECT_EQ(evidence.filtered[0].pt1, input.matches[1].pt1);
  ASSERT_TRUE(evidence.homographyInliers);
  ASSERT_TRUE(evidence.fundamentalInliers);
  ASSERT_EQ(evidence.homographyInlier.size(), 199u);
  EXPECT_EQ(*evidence.homographyInliers,
            std::count(evidence.homographyInlier.begin(), evidence.homographyInlier.end(), true));
  // The inliers are the matches near the true homography.
  const std::vector<double> distances = reprojectionDistances(evidence.filtered, sequenceHomography);
  // The fitted homography may differ a little from the true one, so matches from 2 px up to twice
  // the threshold can fall on either side and are not checked.
  for (std::size_t i = 0; i < distances.size(); ++i) {
    if (distances[i] < 2) {
      EXPECT_TRUE(evidence.homographyInlier[i]) << i << " at " << distances[i] << " px";
    } else if (distances[i] > 2 * ransacThresholdPx) {
      EXPECT_FALSE(evidence.homographyInlier[i]) << i << " at " << distances[i] << " px";
    }
  }
  EXPECT_FALSE(evidence.groundTruth);
}

TEST(PairEvidence, TooFewFilteredMatchesFitNoModel) {
  struct Case {
    int matches;
    bool homography;
    bool fundamentalPossible;
  };
  // Four matches are the least a homography can be fitted to. With eight on one homography a
  // fundamental matrix is possible but not well determined, so its absence is checked below eight
  // and nothing is asked at eight.
  const Case cases[] = {{0, false, false}, {3, false, false}, {4, true, false}, {7, true, false}, {8, true, true}};
  for (const Case& c : cases) {
    const Input input(homographyMatches(c.matches, 0, 3));
    const PairEvidence evidence = computePairEvidence(input.pair(), sequenceHomography);
    EXPECT_EQ(evidence.homographyInliers.has_value(), c.homography) << c.matches;
    EXPECT_EQ(evidence.homography.has_value(), c.homography) << c.matches;
    if (!c.fundamentalPossible) {
      EXPECT_FALSE(evidence.fundamentalInliers) << c.matches;
    }
    ASSERT_TRUE(evidence.groundTruth);
    // correct[2] is the count within 5 px; these matches lie close to the homography used as
    // truth, so it takes in all of them, 0 included.
    EXPECT_EQ(evidence.groundTruth->correct[2], c.matches);
    EXPECT_EQ(evidence.groundTruth->cornerErrorPx.has_value(), c.homography) << c.matches;
  }
}

TEST(PairEvidence, GroundTruthCountsAgreeWithAnIndependentReprojection) {
  const Input input(homographyMatches(300, 0.2, 11));
  // The truth slightly off the matches' homography, so that the distances
  // spread over the radii.
  const cv::Matx33d truth = sequenceHomography * cv::Matx33d(1, 0, 1.5, 0, 1, -2.0, 0, 0, 1);
  const PairEvidence evidence = computePairEvidence(input.pair(), truth);
  ASSERT_TRUE(evidence.groundTruth);

  // With no match filtered out, the distances of all input matches can be set against the counts.
  const std::vector<double> distances = reprojectionDistances(input.matches, truth);
  const double radii[] = {1, 3, 5};
  for (int r = 0; r < 3; ++r) {
    const int within = static_cast<int>(
        std::count_if(distances.begin(), distances.end(), [&](double d) { return d <= radii[r]; }));
    EXPECT_EQ(evidence.groundTruth->correct[r], within) << radii[r] << " px";
  }
  EXPECT_GT(evidence.groundTruth->correct[0], 0);
  // If all distances fell within 1 px, the three counts would be equal and the loop above would
  // prove little.
  EXPECT_LT(evidence.groundTruth->correct[0], evidence.groundTruth->correct[2]);

  // The fit finds the matches' homography; the corner error is its
  // distance from the (shifted) truth, measured here on the four corners.
  ASSERT_TRUE(evidence.homography);
  double total = 0;
  // Corners are pixel positions, so an 800 x 640 view ends at 799 and 639.
  for (const cv::Point2f corner : {cv::Point2f(0, 0), cv::Point2f(799, 0), cv::Point2f(799, 639), cv::Point2f(0, 639)}) {
    const cv::Point2d t = projected(truth, corner);
    const cv::Point2d f = projected(*evidence.homography, corner);
    total += std::hypot(t.x - f.x, t.y - f.y);
  }
  ASSERT_TRUE(evidence.groundTruth->cornerErrorPx);
  EXPECT_NEAR(*evidence.groundTruth->cornerErrorPx, total / 4, 1e-9);
  EXPECT_GT(*evidence.groundTruth->cornerErrorPx, 1.0);
}

TEST(PairEvidence, TheSameMatchesGiveTheSameEvidenceWhateverTheGlobalGenerator) {
  const Input input(homographyMatches(500, 0.4, 5));
  // The shared OpenCV generator is set to two different states; the evidence must not depend on
  // it, or the inliers could differ between the runs.
  cv::theRNG().state = 1;
  const PairEvidence first = computePairEvidence(input.pair(), std::nullopt);
  cv::theRNG().state = 987654321;
  cv::theRNG().next();
  const PairEvidence second = computePairEvidence(input.pair(), std::nullopt);
  EXPECT_EQ(first.homographyInlier, second.homographyInlier);
  EXPECT_EQ(first.fundamentalInliers, second.fundamentalInliers);
  ASSERT_TRUE(first.homography && second.homography);
  EXPECT_EQ(cv::norm(*first.homography, *second.homography, cv::NORM_INF), 0);
}

}  // namespace
