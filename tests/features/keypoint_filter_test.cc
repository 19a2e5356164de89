/*
 * Checks which keypoints the border filter removes and what it prints for them. The tests hand a
 * keypoint list to filterOn, which runs the filter of a real system on a blank image, changes the
 * list in place and returns the captured output. Position and image size alone decide the outcome,
 * so the pixels can stay zero. Expected messages show truncated coordinates, the same ones the
 * decision is based on.
 */
#include "features/keypoint_filter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "features/feature_system_factory.h"

namespace {

// Runs the border filter of a system on a blank image of the given size and
// returns what it printed.
std::string filterOn(cv::Size size, std::vector<cv::KeyPoint>& keypoints) {
  // Index 0 is HARRIS; the filter is reached through the system's own interface, not through its
  // predicate.
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(0);
  const cv::Mat image(size, CV_8UC1, cv::Scalar(0));
  testing::internal::CaptureStdout();
  system->filterKeypoints(image, keypoints);
  return testing::internal::GetCapturedStdout();
}

struct BorderCase {
  float x;
  float y;
  bool removed;
  const char* message;  // printed for a removed keypoint
};

class BorderFilterOn100x100 : public testing::TestWithParam<BorderCase> {};

// With a margin of 3 on 100 pixels, the truncated coordinate must lie in 3..96. So 96.9 becomes 96
// and stays, while 97.0 goes; -0.5 truncates towards zero and is printed as 0, where rounding down
// would give -1.
TEST_P(BorderFilterOn100x100, JudgesTheTruncatedPosition) {
  const BorderCase& c = GetParam();
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(c.x, c.y, 1.0f)};
  const std::string printed = filterOn(cv::Size(100, 100), keypoints);
  EXPECT_EQ(keypoints.empty(), c.removed);
  EXPECT_EQ(printed, c.removed ? std::string(c.message) + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BorderFilterOn100x100,
    testing::Values(BorderCase{2.99f, 50.0f, true, "DEBUG: removing keypoint: [2, 50]"},
                    BorderCase{3.0f, 50.0f, false, ""}, BorderCase{96.9f, 50.0f, false, ""},
                    BorderCase{97.0f, 50.0f, true, "DEBUG: removing keypoint: [97, 50]"},
                    BorderCase{-0.5f, 50.0f, true, "DEBUG: removing keypoint: [0, 50]"},
                    BorderCase{50.0f, 2.99f, true, "DEBUG: removing keypoint: [50, 2]"},
                    BorderCase{50.0f, 3.0f, false, ""}, BorderCase{50.0f, 96.9f, false, ""},
                    BorderCase{50.0f, 97.0f, true, "DEBUG: removing keypoint: [50, 97]"},
                    BorderCase{2.4f, 15.7f, true, "DEBUG: removing keypoint: [2, 15]"}));

// The survivors are not sorted by x or by rising y, so a filter that reordered the list would fail
// here.
TEST(BorderFilter, ReportsRemovalsInListOrderAndKeepsTheRestInOrder) {
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(1.0f, 40.0f, 1.0f), cv::KeyPoint(30.0f, 30.0f, 1.0f),
                                      cv::KeyPoint(10.0f, 20.0f, 1.0f), cv::KeyPoint(20.0f, 10.0f, 1.0f),
                                      cv::KeyPoint(60.0f, 99.0f, 1.0f)};
  const std::string printed = filterOn(cv::Size(100, 100), keypoints);
  EXPECT_EQ(printed,
            "DEBUG: removing keypoint: [1, 40]\n"
            "DEBUG: removing keypoint: [60, 99]\n");
  ASSERT_EQ(keypoints.size(), 3u);
  EXPECT_EQ(keypoints[0].pt, cv::Point2f(30.0f, 30.0f));
  EXPECT_EQ(keypoints[1].pt, cv::Point2f(10.0f, 20.0f));
  EXPECT_EQ(keypoints[2].pt, cv::Point2f(20.0f, 10.0f));
}

// On 6 pixels a coordinate would have to be at least 3 and below 6 - 3 = 3, which none can be. All
// 6 x 6 = 36 keypoints go, with one line printed for each.
TEST(BorderFilter, LeavesNoKeypointOnAnImageSmallerThanAPatch) {
  std::vector<cv::KeyPoint> keypoints;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) keypoints.emplace_back(x + 0.5f, y + 0.5f, 1.0f);
  }
  const std::string printed = filterOn(cv::Size(6, 6), keypoints);
  EXPECT_TRUE(keypoints.empty());
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 36);
}

// The limits are x < 197 and y < 47, so (150, 40) stays and (40, 150) goes. With width and height
// swapped the other one would survive, and the size check alone would not notice.
TEST(BorderFilter, UsesWidthForXAndHeightForY) {
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(150.0f, 40.0f, 1.0f), cv::KeyPoint(40.0f, 150.0f, 1.0f)};
  filterOn(cv::Size(200, 50), keypoints);
  ASSERT_EQ(keypoints.size(), 1u);
  EXPECT_EQ(keypoints[0].pt, cv::Point2f(150.0f, 40.0f));
}

TEST(BorderFilter, EmptyListPrintsNothing) {
  std::vector<cv::KeyPoint> keypoints;
  EXPECT_EQ(filterOn(cv::Size(100, 100), keypoints), "");
  EXPECT_TRUE(keypoints.empty());
}

}  // namespace
