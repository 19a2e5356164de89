// The HARRIS and KLT systems: same detector settings but the corner measure,
// same patch descriptor.

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "features/feature_system_factory.h"
#include "features/keypoint_filter.h"

namespace {

// imread returns an empty matrix instead of throwing when the file cannot be read, so a missing
// fixture shows up in the assertions of the tests.
cv::Mat aerialPhotograph() { return cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE); }

// Both indices are looked up by name during static initialisation; an unknown name would give -1,
// for which the factory creates no system.
const int harrisIndex = featureSystemIndex("HARRIS");
const int kltIndex = featureSystemIndex("KLT");

// Builds a new system for each call, so two calls share no detector state. Detection runs first
// because the descriptor step takes its keypoints, already filtered at the border, and row i of
// descriptors then belongs to keypoints[i].
void detectAndDescribe(int systemIndex, const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                       cv::Mat& descriptors) {
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(systemIndex);
  testing::internal::CaptureStdout();  // the border filter's lines
  system->detectKeypoints(image, keypoints);
  testing::internal::GetCapturedStdout();
  system->computeDescriptors(image, keypoints, descriptors);
}

// Size and type are compared first, so both buffers have the same length when std::equal walks
// them. datastart and dataend span the whole underlying allocation, not just a view, which is why
// single rows must be cloned before they are passed in.
bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() &&
         std::equal(a.datastart, a.dataend, b.datastart);  // NaN rows compare too
}

TEST(CornerSystems, DifferInTheMeasureButDescribeAPositionAlike) {
  const cv::Mat image = aerialPhotograph();
  ASSERT_FALSE(image.empty());
  std::vector<cv::KeyPoint> harris, klt;
  cv::Mat harrisDescriptors, kltDescriptors;
  detectAndDescribe(harrisIndex, image, harris, harrisDescriptors);
  detectAndDescribe(kltIndex, image, klt, kltDescriptors);

  // Maps a position to its KLT row so that corners can be paired whatever their rank in the two
  // lists. Exact float keys work because this detector reports corners at whole pixels.
  std::map<std::pair<float, float>, int> kltRowAt;
  for (int r = 0; r < static_cast<int>(klt.size()); ++r) kltRowAt[{klt[r].pt.x, klt[r].pt.y}] = r;
  int common = 0;
  for (int r = 0; r < static_cast<int>(harris.size()); ++r) {
    const auto found = kltRowAt.find({harris[r].pt.x, harris[r].pt.y});
    if (found == kltRowAt.end()) continue;
    ++common;
    EXPECT_TRUE(sameBytes(harrisDescriptors.row(r).clone(), kltDescriptors.row(found->second).clone()))
        << "position " << harris[r].pt;
  }
  // Without a lower bound the loop above could pass having compared hardly any descriptors.
  EXPECT_GT(common, 50);
  EXPECT_LT(common, static_cast<int>(harris.size()));  // the measures really differ
}

class CornerSystem : public testing::TestWithParam<int> {};

TEST_P(CornerSystem, GivesAtMost400CornersInsideTheMarginWithOnePatchRowEach) {
  const cv::Mat image = aerialPhotograph();
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  detectAndDescribe(GetParam(), image, keypoints, descriptors);
  ASSERT_FALSE(keypoints.empty());
  EXPECT_LE(keypoints.size(), 400u);
  EXPECT_EQ(descriptors.rows, static_cast<int>(keypoints.size()));
  // One element per pixel of the 7 x 7 patch.
  EXPECT_EQ(descriptors.cols, 49);
  EXPECT_EQ(descriptors.type(), CV_32F);
  for (const cv::KeyPoint& keypoint : keypoints) {
    // Truncated as the border filter does it: x = 2.99 counts as column 2 and lies outside a
    // margin of 3.
    const cv::Point pt(static_cast<int>(keypoint.pt.x), static_cast<int>(keypoint.pt.y));
    EXPECT_TRUE(pt.x >= borderMargin && pt.x < image.cols - borderMargin && pt.y >= borderMargin &&
                pt.y < image.rows - borderMargin)
        << pt;
  }
}

TEST_P(CornerSystem, DetectsTheSameCornersTwice) {
  const cv::Mat image = aerialPhotograph();
  std::vector<cv::KeyPoint> first, second;
  cv::Mat firstDescriptors, secondDescriptors;
  detectAndDescribe(GetParam(), image, first, firstDescriptors);
  detectAndDescribe(GetParam(), image, second, secondDescriptors);
  ASSERT_EQ(first.size(), second.size());
  // Compares index by index, so the order of the corners must repeat as well.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].pt, second[i].pt);
  EXPECT_TRUE(sameBytes(firstDescriptors, secondDescriptors));
}

INSTANTIATE_TEST_SUITE_P(HarrisAndKlt, CornerSystem, testing::Values(harrisIndex, kltIndex),
                         [](const testing::TestParamInfo<int>& info) { return featureSystemName(info.param); });

}  // namespace
