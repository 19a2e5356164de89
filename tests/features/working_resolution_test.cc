// Features at a working resolution must land at the photograph's own
// coordinates: a landmark warped by a homography chosen here keeps its
// ground truth whatever size its features are computed at.

#include "features/working_resolution.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "evidence/pair_evidence.h"
#include "features/feature_system_factory.h"
#include "support/matched_pair_evidence.h"

namespace {

// A mild viewpoint change: rotation, scale, shear, a little perspective.
const cv::Matx33d warp(0.92, -0.12, 80, 0.10, 0.95, 20, 0.6e-4, -0.4e-4, 1);

struct View {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
};

// Keypoints and descriptors of image, found and described in one pass or
// in two.
View describe(FeatureSystem& system, const cv::Mat& image, bool onePass) {
  View view;
  testing::internal::CaptureStdout();  // the border filter's lines
  if (onePass) {
    system.detectAndDescribe(image, view.keypoints, view.descriptors);
  } else {
    system.detectKeypoints(image, view.keypoints);
    system.computeDescriptors(image, view.keypoints, view.descriptors);
  }
  testing::internal::GetCapturedStdout();
  return view;
}

PairEvidence evidenceOf(const View& row, const View& column, cv::Size rowSize) {
  return matchedPairEvidence(row.keypoints, row.descriptors, column.keypoints, column.descriptors, rowSize, warp);
}

TEST(WorkingResolution, KeepsTheAspectAndLeavesSmallerImagesAlone) {
  EXPECT_EQ(workingSize({4000, 3000}, 3e6), cv::Size(2000, 1500));
  EXPECT_EQ(workingSize({6000, 4000}, 6e6), cv::Size(3000, 2000));
  EXPECT_EQ(workingSize({2000, 1500}, 3e6), cv::Size(2000, 1500));
  EXPECT_EQ(workingSize({1000, 100}, 3e6), cv::Size(1000, 100));
  EXPECT_LE(workingSize({4032, 3024}, 12e6).area(), 12'000'000);
}

TEST(WorkingResolution, FeaturesLandWhereTheGroundTruthPutsThem) {
  // A photograph of 1.2 megapixels and its view through the warp.
  cv::Mat photograph = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(photograph.empty());
  cv::resize(photograph, photograph, cv::Size(), 2, 2, cv::INTER_CUBIC);
  cv::Mat warped;
  cv::warpPerspective(photograph, warped, warp, photograph.size());

  struct Case {
    double maxPixels;  // 0: the photograph's own size
    bool onePass;
  };
  const Case cases[] = {{0, true}, {0.6e6, true}, {0.6e6, false}, {0.3e6, true}, {0.3e6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxPixels << " pixels, " << (c.onePass ? "one pass" : "two passes"));
    std::unique_ptr<FeatureSystem> system = createFeatureSystem(featureSystemIndex("SIFT"));
    if (c.maxPixels > 0) system = atWorkingResolution(std::move(system), c.maxPixels);
    const View row = describe(*system, photograph, c.onePass);
    const View column = describe(*system, warped, c.onePass);
    // At a working size the keypoints spread over the whole photograph,
    // beyond the copy they were found in.
    float rightmost = 0;
    for (const cv::KeyPoint& keypoint : row.keypoints) rightmost = std::max(rightmost, keypoint.pt.x);
    EXPECT_GT(rightmost, photograph.cols * 0.9);

    const PairEvidence evidence = evidenceOf(row, column, photograph.size());
    ASSERT_GT(evidence.filteredMatches, 100);
    ASSERT_TRUE(evidence.groundTruth && evidence.groundTruth->cornerErrorPx);
    EXPECT_LT(*evidence.groundTruth->cornerErrorPx, 1.0);
    EXPECT_GT(evidence.groundTruth->correct[1], evidence.filteredMatches * 8 / 10);  // within 3 px
  }
}

TEST(WorkingResolution, KeypointSizesAreInThePhotographsPixels) {
  // A dark disc of radius 24 on white, at 4 times the working size: found
  // as one blob at its centre, of about the size found at full resolution.
  cv::Mat image(1600, 1600, CV_8U, cv::Scalar(255));
  cv::circle(image, {900, 700}, 24, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
  const int sift = featureSystemIndex("SIFT");
  const View full = describe(*createFeatureSystem(sift), image, true);
  const View working = describe(*atWorkingResolution(createFeatureSystem(sift), 0.16e6), image, true);
  const auto largest = [](const View& view) {
    return *std::max_element(view.keypoints.begin(), view.keypoints.end(),
                             [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.size < b.size; });
  };
  ASSERT_FALSE(full.keypoints.empty());
  ASSERT_FALSE(working.keypoints.empty());
  const cv::KeyPoint fullBlob = largest(full), workingBlob = largest(working);
  EXPECT_LT(cv::norm(workingBlob.pt - cv::Point2f(900, 700)), 2.0);
  EXPECT_NEAR(workingBlob.size / fullBlob.size, 1.0, 0.25);
}

}  // namespace
