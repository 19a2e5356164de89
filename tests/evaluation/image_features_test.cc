/*
 * Checks that ensureFeatures fills the requested slot of an image record and repeats only the step
 * whose result is still empty. The tests load a small image from a temporary folder into the
 * fixture's record, then call ensure with a scripted extractor or null. The captured output and
 * the extractor's call counters together show which steps ran.
 */
#include "evaluation/image_features.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"

namespace {

// Answers with fixed keypoints and descriptors and counts the calls; the
// description drops the last keypoint, as an extractor may.
class ScriptedSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat&, std::vector<cv::KeyPoint>& keypoints) override {
    ++detectCalls;
    keypoints = detected;
  }
  void computeDescriptors(const cv::Mat&, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) override {
    ++computeCalls;
    // The guard matters because pop_back on an empty vector is undefined, and one test detects no
    // keypoints at all.
    if (!keypoints.empty()) keypoints.pop_back();
    // One row per keypoint left: two detected and one dropped give a 1x4 matrix. With none left
    // the matrix has no rows, so it counts as empty too.
    descriptors = describesSomething ? cv::Mat(static_cast<int>(keypoints.size()), 4, CV_32F, cv::Scalar(1.0f))
                                     : cv::Mat();
  }

  std::vector<cv::KeyPoint> detected{cv::KeyPoint(10.0f, 10.0f, 1.0f), cv::KeyPoint(20.0f, 20.0f, 1.0f)};
  bool describesSomething = true;
  int detectCalls = 0;
  int computeCalls = 0;
};

class ImageFeaturesTest : public testing::Test {
 protected:
  // The record of a small grey image of landmark Tower.
  ImageFile& load(const std::string& name) {
    const std::string path = folder.file(name);
    EXPECT_TRUE(cv::imwrite(path, cv::Mat(6, 8, CV_8UC1, cv::Scalar(90))));
    EXPECT_EQ(loadImageFile(record, "Tower", path), "");
    return record;
  }

  std::string ensure(FeatureSystem* system, int index, ImageFile& imageFile) {
    testing::internal::CaptureStdout();
    ensureFeatures(system, index, imageFile);
    return testing::internal::GetCapturedStdout();
  }

  TempFolder folder;
  // GoogleTest builds a new fixture for each test, so slots filled by one test don't reach the
  // next.
  ImageFile record;
};

TEST_F(ImageFeaturesTest, EnsureFeaturesAnnouncesAndComputesEachSlotOnce) {
  ImageFile& record = load("img_01.png");
  ScriptedSystem system;
  EXPECT_EQ(ensure(&system, 2, record),
            "Calculating keypoints for Tower[img_01]\n"
            "Calculating descriptors for Tower[img_01]\n");
  // Both parts of slot 2 are filled by now, so nothing is printed and the counters stay at one.
  EXPECT_EQ(ensure(&system, 2, record), "");
  EXPECT_EQ(system.detectCalls, 1);
  EXPECT_EQ(system.computeCalls, 1);

  // Description worked on the record's own list, which lost a keypoint.
  EXPECT_EQ(record.keypoints[2].size(), 1u);
  EXPECT_EQ(record.descriptors[2].rows, 1);
  for (int index : {0, 1, 3}) {
    EXPECT_TRUE(record.keypoints[index].empty()) << index;
    EXPECT_TRUE(record.descriptors[index].empty()) << index;
  }
}

TEST_F(ImageFeaturesTest, EnsureFeaturesTriesAgainWhileASlotStaysEmpty) {
  ImageFile& record = load("img_01.png");
  ScriptedSystem findsNothing;
  findsNothing.detected.clear();
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(ensure(&findsNothing, 0, record),
              "Calculating keypoints for Tower[img_01]\n"
              "Calculating descriptors for Tower[img_01]\n");
  }
  EXPECT_EQ(findsNothing.detectCalls, 2);

  ScriptedSystem describesNothing;
  describesNothing.describesSomething = false;
  ensure(&describesNothing, 1, record);
  // Each description takes a keypoint off the record's list, which goes from two to one to none.
  // This second call still finds one, so detection is skipped; a third call would detect again.
  EXPECT_EQ(ensure(&describesNothing, 1, record), "Calculating descriptors for Tower[img_01]\n");
  EXPECT_EQ(describesNothing.detectCalls, 1);
  EXPECT_EQ(describesNothing.computeCalls, 2);
}

TEST_F(ImageFeaturesTest, EnsureFeaturesWithoutASystemDoesNothing) {
  ImageFile& record = load("img_01.png");
  EXPECT_EQ(ensure(nullptr, 0, record), "");
  for (int index = 0; index < featureSystemCount; ++index) {
    EXPECT_TRUE(record.keypoints[index].empty());
    EXPECT_TRUE(record.descriptors[index].empty());
  }
}

}  // namespace
