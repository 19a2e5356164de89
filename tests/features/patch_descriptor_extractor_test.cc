#include "features/patch_descriptor_extractor.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

cv::Mat describe(const cv::Mat& image, std::vector<cv::KeyPoint> keypoints) {
  cv::Mat descriptors;
  PatchDescriptorExtractor::create()->compute(image, keypoints, descriptors);
  return descriptors;
}

cv::KeyPoint at(float x, float y) { return cv::KeyPoint(x, y, 1.0f); }

bool allNaN(const cv::Mat& row) {
  for (int c = 0; c < row.cols; ++c) {
    if (!std::isnan(row.at<float>(0, c))) return false;
  }
  return true;
}

// A 12 x 10 image whose 7 x 7 block at columns 2..8, rows 1..7 holds 0..48
// in row order; the pixels around it are brighter than any of those.
cv::Mat imageWithCountingPatch() {
  cv::Mat image(10, 12, CV_8UC1, cv::Scalar(200));
  for (int i = 0; i < 49; ++i) image.at<uchar>(1 + i / 7, 2 + i % 7) = static_cast<uchar>(i);
  return image;
}

TEST(PatchDescriptor, StretchesTheCountingPatchToValueOver48) {
  // (5.9, 4.6) truncates to (5, 4), the centre of the block.
  const cv::Mat descriptors = describe(imageWithCountingPatch(), {at(5.9f, 4.6f)});
  ASSERT_EQ(descriptors.size(), cv::Size(49, 1));
  ASSERT_EQ(descriptors.type(), CV_32F);
  for (int c = 0; c < 49; ++c) {
    EXPECT_EQ(descriptors.at<float>(0, c), static_cast<float>(c) / 48.0f) << "element " << c;
  }
}

TEST(PatchDescriptor, TwoGreyLevelsBecomeZeroAndOne) {
  cv::Mat image(9, 9, CV_8UC1);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) image.at<uchar>(y, x) = (x + y) % 2 ? 170 : 40;
  }
  const cv::Mat descriptors = describe(image, {at(4.0f, 4.0f)});
  for (int c = 0; c < 49; ++c) {
    const int dx = c % 7 - 3, dy = c / 7 - 3;
    EXPECT_EQ(descriptors.at<float>(0, c), (dx + dy) % 2 ? 1.0f : 0.0f) << "element " << c;
  }
}

TEST(PatchDescriptor, CornerAtThreeThreeReadsRowsAndColumnsZeroToSix) {
  cv::Mat image(10, 10, CV_8UC1);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) image.at<uchar>(y, x) = static_cast<uchar>(10 * y + x);
  }
  const cv::Mat descriptors = describe(image, {at(3.0f, 3.0f)});
  // The patch spans 0 (top left) to 66 (bottom right).
  for (int c = 0; c < 49; ++c) {
    const int x = c % 7, y = c / 7;
    EXPECT_EQ(descriptors.at<float>(0, c), static_cast<float>(10 * y + x) / 66.0f) << "element " << c;
  }
}

TEST(PatchDescriptor, FlatPatchGivesARowOfNaN) {
  const cv::Mat image(10, 10, CV_8UC1, cv::Scalar(77));
  const cv::Mat descriptors = describe(image, {at(5.0f, 5.0f)});
  EXPECT_TRUE(allNaN(descriptors.row(0)));
}

TEST(PatchDescriptor, KeypointWhosePatchLeavesTheImageGetsANaNRowInItsPlace) {
  const cv::Mat image = imageWithCountingPatch();  // 12 wide, 10 high
  const cv::Mat descriptors = describe(
      image, {at(2.0f, 5.0f), at(5.0f, 4.0f), at(9.0f, 5.0f), at(5.0f, 7.0f), at(-1.0f, -1.0f),
              at(1e6f, 5.0f)});
  ASSERT_EQ(descriptors.rows, 6);
  EXPECT_TRUE(allNaN(descriptors.row(0)));
  EXPECT_EQ(descriptors.at<float>(1, 48), 1.0f);  // the one keypoint inside keeps its row
  for (int r = 2; r < 6; ++r) EXPECT_TRUE(allNaN(descriptors.row(r))) << "row " << r;
}

TEST(PatchDescriptor, ReadsTheFirstChannelThroughRowPointers) {
  const cv::Mat grey = imageWithCountingPatch();
  const cv::Mat expected = describe(grey, {at(5.0f, 4.0f)});

  // A region of a larger image is not continuous.
  cv::Mat larger(30, 40, CV_8UC1, cv::Scalar(0));
  grey.copyTo(larger(cv::Rect(7, 5, grey.cols, grey.rows)));
  const cv::Mat region = larger(cv::Rect(7, 5, grey.cols, grey.rows));
  ASSERT_FALSE(region.isContinuous());
  EXPECT_EQ(cv::norm(describe(region, {at(5.0f, 4.0f)}), expected, cv::NORM_INF), 0.0);

  // Colour: only the first channel counts.
  cv::Mat noise(grey.size(), CV_8UC1);
  cv::randu(noise, 0, 256);
  cv::Mat colour;
  cv::merge(std::vector<cv::Mat>{grey, noise, noise}, colour);
  EXPECT_EQ(cv::norm(describe(colour, {at(5.0f, 4.0f)}), expected, cv::NORM_INF), 0.0);
}

TEST(PatchDescriptor, WritesANewBufferAndLeavesSharersAlone) {
  cv::Mat descriptors(1, 49, CV_32F, cv::Scalar(5.0f));
  const cv::Mat sharer = descriptors;
  std::vector<cv::KeyPoint> keypoints{at(5.0f, 4.0f)};
  PatchDescriptorExtractor::create()->compute(imageWithCountingPatch(), keypoints, descriptors);
  EXPECT_EQ(sharer.at<float>(0, 0), 5.0f);
  EXPECT_EQ(descriptors.at<float>(0, 48), 1.0f);
}

// Through the cv::Feature2D interface, as OpenCV's own descriptors are used:
// what it produces and how rows compare, describing given keypoints by
// either verb (an empty image too, where cv::Feature2D itself would return
// no rows), and a clear error when asked to detect.
TEST(PatchDescriptor, WorksAsAFeature2DThatDescribesGivenKeypoints) {
  const cv::Ptr<cv::Feature2D> extractor = PatchDescriptorExtractor::create();
  EXPECT_EQ(extractor->descriptorSize(), 49);
  EXPECT_EQ(extractor->descriptorType(), CV_32F);
  EXPECT_EQ(extractor->defaultNorm(), cv::NORM_L2);

  const cv::Mat expected = describe(imageWithCountingPatch(), {at(5.0f, 4.0f), at(0.0f, 0.0f)});
  std::vector<cv::KeyPoint> keypoints{at(5.0f, 4.0f), at(0.0f, 0.0f)};
  cv::Mat descriptors;
  extractor->detectAndCompute(imageWithCountingPatch(), cv::noArray(), keypoints, descriptors, true);
  ASSERT_EQ(keypoints.size(), 2u);
  EXPECT_EQ(cv::norm(descriptors.row(0), expected.row(0), cv::NORM_INF), 0.0);
  EXPECT_TRUE(allNaN(descriptors.row(1)));

  extractor->compute(cv::Mat(), keypoints, descriptors);
  ASSERT_EQ(descriptors.size(), cv::Size(49, 2));
  EXPECT_TRUE(allNaN(descriptors.row(0)));
  EXPECT_EQ(keypoints.size(), 2u);

  EXPECT_THROW(extractor->detect(imageWithCountingPatch(), keypoints), cv::Exception);
}

TEST(PatchDescriptor, NoKeypointsGiveAnEmptyMatrix) {
  EXPECT_TRUE(describe(imageWithCountingPatch(), {}).empty());
  EXPECT_TRUE(describe(cv::Mat(), {}).empty());
}

}  // namespace
