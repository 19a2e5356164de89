/*
 * Checks that the cache reads a path once and hands out the same record from then on, and that
 * features are computed slot by slot into a record. The fixture's helpers capture what the
 * functions under test print, because a skipped read or computation shows by its silence. A
 * scripted feature system replaces real extraction, so call counts and list sizes are known
 * beforehand. GoogleTest builds a new fixture for each test, so every test starts with an empty
 * cache.
 */
#include "dataset/image_cache.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "temp_folder.h"

namespace {

// Answers with fixed keypoints and descriptors and counts the calls; the
// description drops the last keypoint, as an extractor may.
class ScriptedSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat&, std::vector<cv::KeyPoint>& keypoints) override {
    ++detectCalls;
    // Assigned as a copy, so dropping a keypoint later leaves the script intact for the next call.
    keypoints = detected;
  }
  void computeDescriptors(const cv::Mat&, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) override {
    ++computeCalls;
    // The guard matters when detected was cleared: pop_back on an empty vector is undefined.
    if (!keypoints.empty()) keypoints.pop_back();
    // One row per keypoint left: two detected, one dropped, gives 1 x 4. With no keypoints the
    // matrix has 0 rows and counts as empty too.
    descriptors = describesSomething ? cv::Mat(static_cast<int>(keypoints.size()), 4, CV_32F, cv::Scalar(1.0f))
                                     : cv::Mat();
  }

  std::vector<cv::KeyPoint> detected{cv::KeyPoint(10.0f, 10.0f, 1.0f), cv::KeyPoint(20.0f, 20.0f, 1.0f)};
  bool describesSomething = true;
  int detectCalls = 0;
  int computeCalls = 0;
};

class ImageCacheTest : public testing::Test {
 protected:
  std::string writeImage(const std::string& name, uchar grey) {
    const std::string path = folder.file(name);
    // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(cv::imwrite(path, cv::Mat(6, 8, CV_8UC1, cv::Scalar(grey))));
    return path;
  }

  // The record of path, with what the fetch printed on each stream.
  ImageFile& fetch(const std::string& landmark, const std::string& path) {
    // Each fetch overwrites both texts, so they must be checked before the next one. The returned
    // reference points into imageCache and relies on records staying where they are.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ImageFile& imageFile = getImageFile(imageCache, landmark, path);
    printedOut = testing::internal::GetCapturedStdout();
    printedErr = testing::internal::GetCapturedStderr();
    return imageFile;
  }

  std::string ensure(FeatureSystem* system, int index, ImageFile& imageFile) {
    testing::internal::CaptureStdout();
    ensureFeatures(system, index, imageFile);
    return testing::internal::GetCapturedStdout();
  }

  TempFolder folder;
  ImageCache imageCache;
  std::string printedOut;
  std::string printedErr;
};

TEST_F(ImageCacheTest, ReadsAFileOnceAsGreyAndKeepsTheFirstLandmark) {
  const std::string path = writeImage("img_01.png", 90);
  ImageFile& first = fetch("Tower", path);
  EXPECT_EQ(printedOut, "");
  EXPECT_EQ(printedErr, "");
  EXPECT_EQ(first.getDisplayName(), "Tower[img_01]");
  ASSERT_EQ(first.image.type(), CV_8UC1);
  EXPECT_EQ(first.image.size(), cv::Size(8, 6));

  // Another picture under the same path is not read: the record already has one.
  writeImage("img_01.png", 200);
  ImageFile& second = fetch("Bridge", path);
  // Comparing addresses shows that it is the same record and not an equal copy.
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(second.landmark, "Tower");
  EXPECT_EQ(second.image.at<uchar>(0, 0), 90);
}

// Two hundred additions would make a container that relocates its elements do so, leaving tower
// dangling; callers hold such references across fetches.
TEST_F(ImageCacheTest, RecordStaysInPlaceWhileOthersAreAdded) {
  ImageFile& tower = fetch("Tower", writeImage("tower.png", 90));
  for (int i = 0; i < 200; ++i) fetch("Other", writeImage("other" + std::to_string(i) + ".png", 10));
  EXPECT_EQ(&fetch("Tower", folder.file("tower.png")), &tower);
  EXPECT_EQ(tower.name, "tower");
  EXPECT_EQ(tower.image.at<uchar>(0, 0), 90);
}

TEST_F(ImageCacheTest, WarnsOnceAboutAFileThatIsNoImageAndKeepsItsRecord) {
  const std::string path = folder.file("notes.txt");
  std::ofstream(path) << "thumbnails and notes end up in photo folders\n";
  ImageFile& record = fetch("Tower", path);
  EXPECT_EQ(printedOut, "");
  EXPECT_EQ(printedErr, "warning: not a readable image, judged without features: " + path + "\n");
  // Loaded means that the file was tried and the record named, not that there are pixels. The
  // second fetch below is silent although the image is still empty.
  EXPECT_FALSE(record.isUnloaded());
  EXPECT_TRUE(record.image.empty());
  EXPECT_EQ(record.getDisplayName(), "Tower[notes]");

  fetch("Tower", path);
  EXPECT_EQ(printedErr, "");
}

TEST_F(ImageCacheTest, EnsureFeaturesAnnouncesAndComputesEachSlotOnce) {
  ImageFile& record = fetch("Tower", writeImage("img_01.png", 90));
  ScriptedSystem system;
  EXPECT_EQ(ensure(&system, 2, record),
            "Calculating keypoints for Tower[img_01]\n"
            "Calculating descriptors for Tower[img_01]\n");
  // Both parts of slot 2 are filled by now, so neither step runs or is announced.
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

// A slot has no mark for "computed, but nothing found": being empty is what brings the work back,
// separately for keypoints and descriptors.
TEST_F(ImageCacheTest, EnsureFeaturesTriesAgainWhileASlotStaysEmpty) {
  ImageFile& record = fetch("Tower", writeImage("img_01.png", 90));
  ScriptedSystem findsNothing;
  findsNothing.detected.clear();
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(ensure(&findsNothing, 0, record),
              "Calculating keypoints for Tower[img_01]\n"
              "Calculating descriptors for Tower[img_01]\n");
  }
  EXPECT_EQ(findsNothing.detectCalls, 2);

  ScriptedSystem describesNothing;
  // Two keypoints are detected and the first description leaves one, so the second call skips
  // detection and only describes again. That description takes the last keypoint, hence exactly
  // one detection and two descriptions after two calls.
  describesNothing.describesSomething = false;
  ensure(&describesNothing, 1, record);
  EXPECT_EQ(ensure(&describesNothing, 1, record), "Calculating descriptors for Tower[img_01]\n");
  EXPECT_EQ(describesNothing.detectCalls, 1);
  EXPECT_EQ(describesNothing.computeCalls, 2);
}

TEST_F(ImageCacheTest, EnsureFeaturesWithoutASystemDoesNothing) {
  ImageFile& record = fetch("Tower", writeImage("img_01.png", 90));
  EXPECT_EQ(ensure(nullptr, 0, record), "");
  for (int index = 0; index < featureSystemCount; ++index) {
    EXPECT_TRUE(record.keypoints[index].empty());
    EXPECT_TRUE(record.descriptors[index].empty());
  }
}

}  // namespace
