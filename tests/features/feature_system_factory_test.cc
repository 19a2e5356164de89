#include "features/feature_system_factory.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>

#include "features/keypoint_filter.h"
#include "features/surf/surf.h"

namespace {

// What each index must detect, straight from the libraries the pipelines are
// built on, before the border filter.
std::vector<cv::KeyPoint> libraryKeypoints(int index, const cv::Mat& image) {
  std::vector<cv::KeyPoint> keypoints;
  switch (index) {
    case 0:  // GFTT ranking by the Harris measure
      cv::GFTTDetector::create(400, 0.01, 1.0, 3, true, 0.04)->detect(image, keypoints);
      break;
    case 1:  // GFTT ranking by the minimum eigenvalue
      cv::GFTTDetector::create(400, 0.01, 1.0, 3, false)->detect(image, keypoints);
      break;
    case 2:
      cv::SIFT::create()->detect(image, keypoints);
      break;
    case 3:
      SurfFeature2D::create()->detect(image, keypoints);
      break;
  }
  return keypoints;
}

class FeatureSystemFactory : public testing::TestWithParam<int> {};

TEST_P(FeatureSystemFactory, CreatesTheSystemOfItsIndex) {
  const int index = GetParam();
  const cv::Mat image = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(image.empty());
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(index);
  ASSERT_NE(system, nullptr);

  // The library's own detector, on the same image and the same machine, so
  // the processor-specific code it runs is the same and the points agree
  // exactly.
  std::vector<cv::KeyPoint> expected = libraryKeypoints(index, image), detected;
  testing::internal::CaptureStdout();  // the border filter's lines
  expected.erase(std::remove_if(expected.begin(), expected.end(), BorderPredicate(image)), expected.end());
  system->detectKeypoints(image, detected);
  testing::internal::GetCapturedStdout();
  ASSERT_GT(expected.size(), 100u);
  ASSERT_EQ(detected.size(), expected.size());
  for (size_t i = 0; i < detected.size(); ++i) {
    EXPECT_EQ(detected[i].pt, expected[i].pt) << "keypoint " << i;
    EXPECT_EQ(detected[i].size, expected[i].size) << "keypoint " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryIndex, FeatureSystemFactory, testing::Range(0, featureSystemCount),
                         [](const testing::TestParamInfo<int>& info) { return featureSystemName(info.param); });

TEST(FeatureSystemFactoryOutOfRange, CreatesNothing) {
  EXPECT_EQ(createFeatureSystem(featureSystemCount), nullptr);
  EXPECT_EQ(createFeatureSystem(-1), nullptr);
}

// Every system on an empty image and on images a few pixels across, with
// noise or a single bright dot: no exception, no keypoint that a patch
// would not fit around, and one descriptor row per keypoint.
using DegenerateImageCase = std::tuple<int, cv::Size, bool>;  // system index, size, noise

class FeatureSystemOnDegenerateImage : public testing::TestWithParam<DegenerateImageCase> {};

TEST_P(FeatureSystemOnDegenerateImage, FindsNothingItCannotDescribe) {
  const auto [index, size, noise] = GetParam();
  cv::Mat image(size, CV_8UC1, cv::Scalar(0));
  if (!image.empty()) {
    if (noise) {
      cv::randu(image, 0, 256);
    } else {
      image.at<uchar>(size.height / 2, size.width / 2) = 255;
    }
  }
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(index);
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(1.0f, 1.0f, 1.0f)};  // replaced by detection
  cv::Mat descriptors;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(system->detectKeypoints(image, keypoints));
  testing::internal::GetCapturedStdout();
  for (const cv::KeyPoint& keypoint : keypoints) {
    EXPECT_GE(static_cast<int>(keypoint.pt.x), borderMargin);
    EXPECT_LT(static_cast<int>(keypoint.pt.x), image.cols - borderMargin);
    EXPECT_GE(static_cast<int>(keypoint.pt.y), borderMargin);
    EXPECT_LT(static_cast<int>(keypoint.pt.y), image.rows - borderMargin);
  }
  EXPECT_NO_THROW(system->computeDescriptors(image, keypoints, descriptors));
  EXPECT_EQ(descriptors.rows, static_cast<int>(keypoints.size()));
  if (keypoints.empty()) {
    EXPECT_TRUE(descriptors.empty());
  }
}

std::string degenerateCaseName(const testing::TestParamInfo<DegenerateImageCase>& info) {
  const auto [index, size, noise] = info.param;
  return featureSystemName(index) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
         (noise ? "_noise" : "_dot");
}

INSTANTIATE_TEST_SUITE_P(
    EmptyAndTiny, FeatureSystemOnDegenerateImage,
    testing::Combine(testing::Range(0, featureSystemCount),
                     testing::Values(cv::Size(0, 0), cv::Size(1, 1), cv::Size(2, 2), cv::Size(3, 3),
                                     cv::Size(5, 5), cv::Size(6, 6), cv::Size(7, 7), cv::Size(9, 9),
                                     cv::Size(50, 1), cv::Size(2, 50), cv::Size(100, 4)),
                     testing::Bool()),
    degenerateCaseName);

// Keypoints handed in for an empty image: the corner systems keep the row
// layout with NaN rows, SIFT and SURF drop what they cannot describe; list and
// rows stay in step either way.
class FeatureSystemDescribingAnEmptyImage : public testing::TestWithParam<int> {};

TEST_P(FeatureSystemDescribingAnEmptyImage, KeepsListAndRowsInStep) {
  std::vector<cv::KeyPoint> keypoints{cv::KeyPoint(10.0f, 10.0f, 2.0f), cv::KeyPoint(20.0f, 5.0f, 2.0f)};
  cv::Mat descriptors;
  EXPECT_NO_THROW(createFeatureSystem(GetParam())->computeDescriptors(cv::Mat(), keypoints, descriptors));
  EXPECT_EQ(descriptors.rows, static_cast<int>(keypoints.size()));
}

INSTANTIATE_TEST_SUITE_P(EverySystem, FeatureSystemDescribingAnEmptyImage, testing::Range(0, featureSystemCount),
                         [](const testing::TestParamInfo<int>& info) { return featureSystemName(info.param); });

}  // namespace
