/*
 * Checks that a DescriptorIndex gives repeatable answers although its search is approximate. The
 * same index is built and searched again after draws from OpenCV's global generator and on another
 * thread, and the neighbours must be identical; a differently seeded FLANN index must disagree,
 * which shows the comparison can fail. Two further tests cover the generator's state after
 * construction and the handling of rows that are not finite.
 */
#include "matching/descriptor_index.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// A local generator with a fixed seed gives the same rows in every run and leaves cv::theRNG()
// untouched.
cv::Mat randomRows(int rows, int cols, unsigned seed) {
  cv::Mat descriptors(rows, cols, CV_32F);
  cv::RNG(seed).fill(descriptors, cv::RNG::UNIFORM, 0.0, 1.0);
  return descriptors;
}

// Many rows of few dimensions and few checks: the search is truly
// approximate, so its answers show the trees it searched.
const cv::Mat indexed = randomRows(3000, 8, 21);
const cv::Mat queries = randomRows(400, 8, 22);
constexpr int checks = 8;

// Builds a new index on each call, so comparing two results covers growing the trees as well as
// searching them.
cv::Mat neighboursFound() {
  const DescriptorIndex::Neighbours found = DescriptorIndex(indexed).search(queries, 2, checks);
  return found.indices.clone();
}

// Sizes are compared first because cv::norm throws on matrices of different size.
bool same(const cv::Mat& a, const cv::Mat& b) { return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0; }

}  // namespace

TEST(DescriptorIndex, FindsTheSameNeighboursWhateverWasDrawnBeforeAndOnAnyThread) {
  const cv::Mat first = neighboursFound();
  cv::theRNG().next();
  const cv::Mat afterADraw = neighboursFound();
  for (int i = 0; i < 1000; ++i) cv::theRNG().uniform(0, 10);
  const cv::Mat afterMany = neighboursFound();
  cv::Mat onAnotherThread;
  // cv::theRNG() is per thread, so the new thread starts with a generator of its own; join makes
  // the result ready to read.
  std::thread([&] { onAnotherThread = neighboursFound(); }).join();

  EXPECT_TRUE(same(afterADraw, first));
  EXPECT_TRUE(same(afterMany, first));
  EXPECT_TRUE(same(onAnotherThread, first));

  // Trees grown from another state answer otherwise, so the equalities
  // above are not those of an exact search.
  cv::theRNG() = cv::RNG(DescriptorIndex::seedOf(indexed) + 1);
  cv::flann::Index other(indexed, cv::flann::KDTreeIndexParams(4), cvflann::FLANN_DIST_L2);
  cv::Mat indices(queries.rows, 2, CV_32S), distances(queries.rows, 2, CV_32F);
  other.knnSearch(queries, indices, distances, 2, cv::flann::SearchParams(checks, 0, true));
  EXPECT_FALSE(same(indices, first));
}

TEST(DescriptorIndex, LeavesTheThreadsGeneratorAsItWas) {
  cv::theRNG() = cv::RNG(5);
  const DescriptorIndex index(indexed);
  EXPECT_EQ(cv::theRNG().state, cv::RNG(5).state);
}

TEST(DescriptorIndex, SearchesOnlyFiniteRowsAndNamesTheirOriginalNumbers) {
  cv::Mat rows = (cv::Mat_<float>(4, 1) << 0.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f, 20.0f);
  const cv::Mat asked = (cv::Mat_<float>(3, 1) << 19.0f, std::numeric_limits<float>::infinity(), 1.0f);
  const DescriptorIndex index(rows);
  EXPECT_EQ(index.size(), 3);
  EXPECT_EQ(index.rowCount(), 4);
  const DescriptorIndex::Neighbours found = index.search(asked, 1, 32);
  EXPECT_EQ(found.queryRows, (std::vector<int>{0, 2}));
  ASSERT_EQ(found.indices.rows, 2);
  // Query 19 is nearest to 20, which is row 3 of the input but only the third finite row. An
  // unmapped answer would be 2.
  EXPECT_EQ(found.indices.at<int>(0, 0), 3);
  EXPECT_EQ(found.indices.at<int>(1, 0), 0);
  EXPECT_FLOAT_EQ(found.distances.at<float>(0, 0), 1.0f);
  // Fewer finite rows than neighbours asked for: nothing.
  EXPECT_TRUE(DescriptorIndex(rows.rowRange(0, 2)).search(asked, 2, 32).queryRows.empty());
}
