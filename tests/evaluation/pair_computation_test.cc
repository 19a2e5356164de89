#include "evaluation/pair_computation.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "features/feature_system_factory.h"

namespace {

// The 'm' view's matches searched in blocks of rows, as the worker does
// ahead of the walk, are those of one search over every row: each block's
// rows are numbered in the whole image.
TEST(FlannViewMatches, BlocksOfRowsMakeTheMatchesOfTheWhole) {
  const cv::Mat photograph = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(photograph.empty());
  const int sift = featureSystemIndex("SIFT");
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(sift);
  ImageFile row, column;
  row.image = photograph;
  column.image = photograph(cv::Rect(40, 30, 500, 400)).clone();
  testing::internal::CaptureStdout();  // the border filter's lines
  system->detectAndDescribe(row.image, row.keypoints[sift], row.descriptors[sift]);
  system->detectAndDescribe(column.image, column.keypoints[sift], column.descriptors[sift]);
  testing::internal::GetCapturedStdout();
  const DescriptorIndex index(column.descriptors[sift]);
  const PairInput pair{sift, row, column, index};
  const int rows = row.descriptors[sift].rows;
  ASSERT_GT(rows, 700);

  const std::vector<cv::DMatch> whole = computeFlannMatches(pair);
  std::vector<cv::DMatch> inBlocks;
  for (int from = 0; from < rows; from += 300) {
    const std::vector<cv::DMatch> block = computeFlannMatches(pair, cv::Range(from, std::min(rows, from + 300)));
    inBlocks.insert(inBlocks.end(), block.begin(), block.end());
  }
  // Exact on every machine: both searches run the same code on the same
  // trees for each query, which FLANN searches on its own.
  ASSERT_EQ(inBlocks.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(inBlocks[i].queryIdx, whole[i].queryIdx) << i;
    EXPECT_EQ(inBlocks[i].trainIdx, whole[i].trainIdx) << i;
    EXPECT_EQ(inBlocks[i].distance, whole[i].distance) << i;
  }
}

}  // namespace
