/*
 * Checks the SIFT system on a photograph and on images chosen to strain it. One group of tests
 * detects and then describes, looking at repeatability, the border margin and the descriptor
 * layout. The other runs detectAndDescribe beside the two separate calls and requires the same
 * keypoints, rows and console output. Helpers create a new system for each run, so equal results
 * cannot come from state kept in an object. Standard output is captured around detection because
 * the border filter prints there.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "features/feature_system_factory.h"
#include "features/keypoint_filter.h"

namespace {

// Row i of descriptors describes keypoints[i].
struct Features {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
};

std::unique_ptr<FeatureSystem> siftSystem() { return createFeatureSystem(featureSystemIndex("SIFT")); }

Features siftOn(const cv::Mat& image) {
  const std::unique_ptr<FeatureSystem> system = siftSystem();
  Features features;
  testing::internal::CaptureStdout();  // the border filter's lines
  system->detectKeypoints(image, features.keypoints);
  testing::internal::GetCapturedStdout();
  system->computeDescriptors(image, features.keypoints, features.descriptors);
  return features;
}

// Floating-point fields are compared exactly, since both runs do the same computation on the same
// machine. class_id is left out.
bool sameKeypoint(const cv::KeyPoint& a, const cv::KeyPoint& b) {
  return a.pt == b.pt && a.size == b.size && a.angle == b.angle && a.response == b.response &&
         a.octave == b.octave;
}

TEST(SiftSystem, DescribesAPhotographTheSameWayTwiceInsideTheMargin) {
  const cv::Mat image = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(image.empty());
  const Features first = siftOn(image);
  const Features second = siftOn(image);

  ASSERT_GT(first.keypoints.size(), 100u);
  EXPECT_EQ(first.descriptors.rows, static_cast<int>(first.keypoints.size()));
  EXPECT_EQ(first.descriptors.cols, 128);
  EXPECT_EQ(first.descriptors.type(), CV_32F);
  for (const cv::KeyPoint& keypoint : first.keypoints) {
    const cv::Point pt(static_cast<int>(keypoint.pt.x), static_cast<int>(keypoint.pt.y));
    EXPECT_TRUE(pt.x >= borderMargin && pt.x < image.cols - borderMargin && pt.y >= borderMargin &&
                pt.y < image.rows - borderMargin)
        << keypoint.pt;
  }

  ASSERT_EQ(second.keypoints.size(), first.keypoints.size());
  // This form of std::equal takes no end for the second list, so the size assertion before it must
  // stop the test on a mismatch.
  EXPECT_TRUE(std::equal(first.keypoints.begin(), first.keypoints.end(), second.keypoints.begin(), sameKeypoint));
  EXPECT_EQ(cv::norm(first.descriptors, second.descriptors, cv::NORM_INF), 0.0);
}

// OpenCV's SIFT corrupted memory when it described keypoints of a 3 x 3 image.
TEST(SiftSystem, DropsKeypointsOfAnImageTooSmallToDescribe) {
  cv::Mat image(3, 3, CV_8UC1, cv::Scalar(0));
  image.at<uchar>(1, 1) = 255;
  // The keypoint is handed straight to the descriptor step, so the border filter in detection has
  // no chance to remove it first.
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(1.0f, 1.0f, 2.0f)};
  // Starts with one row so that the final check proves old contents are cleared, not merely left
  // empty.
  cv::Mat descriptors(1, 128, CV_32F);
  siftSystem()->computeDescriptors(image, keypoints, descriptors);
  EXPECT_TRUE(keypoints.empty());
  EXPECT_TRUE(descriptors.empty());
}

// Both passes and the one pass, with what each printed.
struct Described {
  Features features;
  std::string console;
};

// Detection and description use two separate systems, so the second pass has only the image and
// the keypoints to work from. The capture spans both calls, and anything printed while describing
// counts too.
Described inTwoPasses(const cv::Mat& image) {
  Described described;
  testing::internal::CaptureStdout();
  siftSystem()->detectKeypoints(image, described.features.keypoints);
  siftSystem()->computeDescriptors(image, described.features.keypoints, described.features.descriptors);
  described.console = testing::internal::GetCapturedStdout();
  return described;
}

// A single call on a single system; the capture covers it in the same way, so the two console
// strings can be compared directly.
Described inOnePass(const cv::Mat& image) {
  Described described;
  testing::internal::CaptureStdout();
  siftSystem()->detectAndDescribe(image, described.features.keypoints, described.features.descriptors);
  described.console = testing::internal::GetCapturedStdout();
  return described;
}

// A photograph; a few large blobs, whose keypoints all lie in the coarser
// octaves; images too small to describe; no image.
cv::Mat imageCase(const std::string& name) {
  if (name == "photograph") return cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  if (name == "largeBlobs") {
    cv::Mat blobs(240, 240, CV_8UC1, cv::Scalar(40));
    cv::circle(blobs, {80, 90}, 28, cv::Scalar(220), cv::FILLED);
    cv::circle(blobs, {170, 150}, 36, cv::Scalar(200), cv::FILLED);
    // The strong blur removes the sharp circle edges, which would otherwise give fine-scale
    // keypoints.
    cv::GaussianBlur(blobs, blobs, cv::Size(), 12);
    return blobs;
  }
  if (name == "tiny") {
    cv::Mat tiny(5, 5, CV_8UC1, cv::Scalar(0));
    tiny.at<uchar>(2, 2) = 255;
    return tiny;
  }
  // "none" ends up here, as would a misspelt case name, and gives an empty image.
  return cv::Mat();
}

class OnePass : public testing::TestWithParam<std::string> {};

TEST_P(OnePass, GivesTheKeypointsRowsAndLinesOfTwoPasses) {
  const cv::Mat image = imageCase(GetParam());
  const Described two = inTwoPasses(image);
  const Described one = inOnePass(image);
  // Stops the test on a length mismatch, before std::equal reads the second list.
  ASSERT_EQ(one.features.keypoints.size(), two.features.keypoints.size());
  EXPECT_TRUE(std::equal(one.features.keypoints.begin(), one.features.keypoints.end(),
                         two.features.keypoints.begin(), sameKeypoint));
  ASSERT_EQ(one.features.descriptors.size(), two.features.descriptors.size());
  // With no descriptors there are no values to compare, and the size check above has already shown
  // that both matrices are empty.
  if (!two.features.descriptors.empty()) {
    EXPECT_EQ(cv::norm(one.features.descriptors, two.features.descriptors, cv::NORM_INF), 0.0);
  }
  // Equal text means the same removals were reported in the same order.
  EXPECT_EQ(one.console, two.console);
  if (GetParam() == "largeBlobs") {
    // The case where the scale spaces differ: no keypoint of the doubled image.
    ASSERT_FALSE(two.features.keypoints.empty());
    // OpenCV packs the octave into the low byte as a signed number. The doubled image is octave
    // -1, stored as 0xff, so a keypoint with that byte would mean the blobs no longer exercise
    // this case.
    for (const cv::KeyPoint& keypoint : two.features.keypoints) EXPECT_NE(keypoint.octave & 0xff, 0xff);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, OnePass, testing::Values("photograph", "largeBlobs", "tiny", "none"));

}  // namespace
