// A landmark made by warping a photograph with a homography chosen here:
// the evidence of its pairs must agree with that homography, read from a
// ground-truth file in each naming and format.

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "evidence/ground_truth.h"
#include "evidence/pair_evidence.h"
#include "features/feature_system_factory.h"
#include "support/matched_pair_evidence.h"
#include "support/temp_folder.h"

namespace {

// A mild viewpoint change: rotation, scale, shear, a little perspective.
const cv::Matx33d warp(0.92, -0.12, 40, 0.10, 0.95, 10, 1.2e-4, -0.8e-4, 1);

struct View {
  cv::Mat image;
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
};

const int sift = featureSystemIndex("SIFT");

View describe(const cv::Mat& image) {
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(sift);
  View view{image, {}, {}};
  testing::internal::CaptureStdout();  // the border filter's lines
  system->detectKeypoints(image, view.keypoints);
  testing::internal::GetCapturedStdout();
  system->computeDescriptors(image, view.keypoints, view.descriptors);
  return view;
}

PairEvidence evidenceOf(const View& row, const View& column, const std::optional<cv::Matx33d>& truth) {
  return matchedPairEvidence(row.keypoints, row.descriptors, column.keypoints, column.descriptors, row.image.size(),
                             truth);
}

// How far each filtered match's column point lies from where the homography
// takes its row point, by OpenCV's own perspectiveTransform.
std::vector<double> reprojectionDistances(const PairEvidence& evidence, const cv::Matx33d& homography) {
  std::vector<cv::Point2f> rowPoints;
  for (const Match& match : evidence.filtered) rowPoints.push_back(match.pt1);
  std::vector<cv::Point2f> mapped;
  cv::perspectiveTransform(rowPoints, mapped, cv::Matx33f(homography));
  std::vector<double> distances;
  for (std::size_t i = 0; i < mapped.size(); ++i) distances.push_back(cv::norm(mapped[i] - evidence.filtered[i].pt2));
  return distances;
}

std::string plainText(const cv::Matx33d& h) {
  std::ostringstream text;
  text.precision(17);
  for (int r = 0; r < 3; ++r) text << h(r, 0) << "  " << h(r, 1) << "  " << h(r, 2) << "\n";
  return text.str();
}

class SyntheticLandmark : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const cv::Mat photograph = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(photograph.empty());
    cv::Mat warped;
    cv::warpPerspective(photograph, warped, warp, photograph.size());
    original = new View(describe(photograph));
    transformed = new View(describe(warped));
  }
  static void TearDownTestSuite() {
    delete original;
    delete transformed;
  }
  static View* original;
  static View* transformed;
};

View* SyntheticLandmark::original = nullptr;
View* SyntheticLandmark::transformed = nullptr;

TEST_F(SyntheticLandmark, EveryGroundTruthConventionGivesTheChosenHomography) {
  // The images are img1 (the photograph) and img2 (warped), so that both
  // namings apply; each file also stands for its inverse.
  const LandmarkMap imageFiles = {{"aerial", {"/set/aerial/img1.jpg", "/set/aerial/img2.jpg"}}};
  struct Case {
    const char* file;
    bool inverse;      // the file holds the homography from img2 to img1
    bool fileStorage;  // an OpenCV FileStorage file rather than plain text
  };
  const Case cases[] = {{"H1to2p", false, false},          {"H2to1p", true, false},
                        {"H_img1_img2", false, false},     {"H_img2_img1.txt", true, false},
                        {"H_img1_img2.xml", false, true},  {"H_img2_img1.yml", true, true}};
  for (const Case& c : cases) {
    TempFolder temp;
    const cv::Matx33d stored = c.inverse ? warp.inv() : warp;
    const std::filesystem::path file = temp.write(std::string("truth/aerial/") + c.file, plainText(stored));
    if (c.fileStorage) {
      cv::FileStorage storage(file.string(), cv::FileStorage::WRITE);
      storage << "H" << cv::Mat(stored);
    }
    const GroundTruth truth = readGroundTruth(temp.file("truth"), imageFiles);
    ASSERT_TRUE(truth.count("aerial")) << c.file;
    const std::optional<cv::Matx33d> read = truth.at("aerial").homography("img1", "img2");
    ASSERT_TRUE(read) << c.file;
    const cv::Matx33d scaled = *read * (1 / (*read)(2, 2));
    EXPECT_LT(cv::norm(scaled, warp, cv::NORM_INF), 1e-9) << c.file;
  }
}

TEST_F(SyntheticLandmark, TheFitFindsTheWarpAndTheCountsAgreeWithAReprojection) {
  const PairEvidence evidence = evidenceOf(*original, *transformed, warp);
  ASSERT_GT(evidence.filteredMatches, 100);
  ASSERT_TRUE(evidence.homographyInliers);
  EXPECT_GT(*evidence.homographyInliers, evidence.filteredMatches * 9 / 10);
  ASSERT_TRUE(evidence.groundTruth);
  ASSERT_TRUE(evidence.groundTruth->cornerErrorPx);
  EXPECT_LT(*evidence.groundTruth->cornerErrorPx, 1.0);

  // Counted here again with OpenCV's own perspectiveTransform.
  int within[3] = {0, 0, 0};
  const float radii[3] = {1, 3, 5};
  for (const double distance : reprojectionDistances(evidence, warp)) {
    for (int r = 0; r < 3; ++r) within[r] += static_cast<float>(distance) <= radii[r];
  }
  for (int r = 0; r < 3; ++r) EXPECT_EQ(evidence.groundTruth->correct[r], within[r]) << radii[r] << " px";
  EXPECT_GT(within[0], evidence.filteredMatches * 8 / 10);

  // The other way round, with the inverse.
  const PairEvidence back = evidenceOf(*transformed, *original, warp.inv());
  ASSERT_TRUE(back.groundTruth && back.groundTruth->cornerErrorPx);
  EXPECT_LT(*back.groundTruth->cornerErrorPx, 1.0);
  EXPECT_GT(back.groundTruth->correct[0], back.filteredMatches * 8 / 10);
}

TEST_F(SyntheticLandmark, SelfPairsHaveEveryMatchCorrectAndNoCornerError) {
  for (const View* view : {original, transformed}) {
    const PairEvidence evidence = evidenceOf(*view, *view, cv::Matx33d::eye());
    ASSERT_GT(evidence.filteredMatches, 100);
    ASSERT_TRUE(evidence.groundTruth);
    // Exact on every machine: each keypoint's nearest descriptor is its own
    // (distance 0), or a twin at the same place, so every match joins a point
    // to itself and lies at distance 0 from the identity.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(evidence.groundTruth->correct[r], evidence.filteredMatches);
    EXPECT_EQ(evidence.homographyInliers, evidence.filteredMatches);
    ASSERT_TRUE(evidence.groundTruth->cornerErrorPx);
    EXPECT_LT(*evidence.groundTruth->cornerErrorPx, 1e-6);
  }
}

TEST_F(SyntheticLandmark, AWrongGroundTruthShowsAsFewCorrectMatchesAndALargeCornerError) {
  const cv::Matx33d shifted = cv::Matx33d(1, 0, 12, 0, 1, 0, 0, 0, 1) * warp;
  const PairEvidence evidence = evidenceOf(*original, *transformed, shifted);
  ASSERT_GT(evidence.filteredMatches, 100);
  ASSERT_TRUE(evidence.groundTruth && evidence.groundTruth->cornerErrorPx);
  EXPECT_NEAR(*evidence.groundTruth->cornerErrorPx, 12, 1.0);

  // The shifted truth maps every row point exactly 12 px to the right of the
  // true warp. A match within 6 px of the true warp is therefore more than
  // 5 px from the shifted one, so only the matches that are wrong anyway can
  // count as correct within 5 px, and which of those land near a wrong truth
  // is chance: it depends on the matcher's floating point and so on the
  // processor. The bound holds on any machine; were the ground truth ignored
  // (every right match counted), it would fail by the hundreds.
  int farFromTheTruth = 0;
  for (const double distance : reprojectionDistances(evidence, warp)) farFromTheTruth += distance > 6;
  EXPECT_LE(evidence.groundTruth->correct[2], farFromTheTruth);
  EXPECT_LE(evidence.groundTruth->correct[2], evidence.filteredMatches / 10);
}

}  // namespace
