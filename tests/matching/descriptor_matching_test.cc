#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>

#include "matching/descriptor_matching.h"

namespace {

const float notANumber = std::numeric_limits<float>::quiet_NaN();

cv::Mat descriptorRows(const std::vector<std::vector<float>>& rows) {
  cv::Mat descriptors(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()), CV_32F);
  for (int r = 0; r < descriptors.rows; ++r) {
    for (int c = 0; c < descriptors.cols; ++c) descriptors.at<float>(r, c) = rows[r][c];
  }
  return descriptors;
}

// Keypoint i of the first image lies at (i, 1), of the second at (i, 2), so
// a match names the two rows it pairs.
std::vector<cv::KeyPoint> keypointsFor(const cv::Mat& descriptors, float y) {
  std::vector<cv::KeyPoint> keypoints;
  for (int i = 0; i < descriptors.rows; ++i) keypoints.emplace_back(cv::Point2f(static_cast<float>(i), y), 1.0f);
  return keypoints;
}

struct RowPair {
  int first;
  int second;
  bool operator==(const RowPair& other) const { return first == other.first && second == other.second; }
};

std::ostream& operator<<(std::ostream& out, const RowPair& pair) {
  return out << "(" << pair.first << ", " << pair.second << ")";
}

std::vector<RowPair> rowPairs(const std::vector<Match>& matches) {
  std::vector<RowPair> pairs;
  for (const Match& m : matches) {
    EXPECT_EQ(m.pt1.y, 1.0f);
    EXPECT_EQ(m.pt2.y, 2.0f);
    pairs.push_back({static_cast<int>(m.pt1.x), static_cast<int>(m.pt2.x)});
  }
  return pairs;
}

std::vector<Match> match(const cv::Mat& descriptors1, const cv::Mat& descriptors2,
                         std::vector<Match> matches = {}) {
  matchDescriptors(keypointsFor(descriptors1, 1), descriptors1, keypointsFor(descriptors2, 2),
                   DescriptorIndex(descriptors2), matches);
  return matches;
}

// Rows of uniform random values, each far from every other.
cv::Mat randomDescriptors(int rows, int cols, unsigned seed) {
  cv::Mat descriptors(rows, cols, CV_32F);
  cv::RNG random(seed);
  random.fill(descriptors, cv::RNG::UNIFORM, 0.0, 1.0);
  return descriptors;
}

// Copies of rows of source, moved a little: row i is nearest to source row
// sourceRows[i], far nearer than to any other.
cv::Mat nearCopies(const cv::Mat& source, const std::vector<int>& sourceRows) {
  cv::Mat copies(static_cast<int>(sourceRows.size()), source.cols, CV_32F);
  for (int i = 0; i < copies.rows; ++i) {
    source.row(sourceRows[i]).copyTo(copies.row(i));
    copies.at<float>(i, 0) += 0.01f;
  }
  return copies;
}

}  // namespace

TEST(MatchDescriptors, RatioTestOnSquaredDistances) {
  // The query is the origin; the two nearest rows lie at the given squared
  // distances, a third row far away.
  struct Case {
    const char* name;
    std::vector<float> nearest, second;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"10 and 20: 12 > 10", {1, 3, 0}, {2, 4, 0}, true},
      {"12 and 20: 12 is not above 12", {2, 2, 2}, {2, 4, 0}, false},
      {"0 and 1", {0, 0, 0}, {1, 0, 0}, true},
      {"0 and 0", {0, 0, 0}, {0, 0, 0}, false},
      {"10 and 17", {1, 3, 0}, {1, 4, 0}, true},
      {"10 and 16", {1, 3, 0}, {0, 4, 0}, false},
  };
  for (const Case& c : cases) {
    const cv::Mat indexed = descriptorRows({{90, 90, 90}, c.second, c.nearest});
    const std::vector<RowPair> pairs = rowPairs(match(descriptorRows({{0, 0, 0}}), indexed));
    if (c.accepted) {
      EXPECT_EQ(pairs, (std::vector<RowPair>{{0, 2}})) << c.name;
    } else {
      EXPECT_TRUE(pairs.empty()) << c.name;
    }
  }
}

TEST(MatchDescriptors, SharedNeighboursInQueryOrderAfterExistingMatches) {
  const cv::Mat indexed = descriptorRows({{50, 0}, {0, 0}, {0, 30}});
  const cv::Mat queries = descriptorRows({{0, 1}, {49, 0}, {25, 15}, {0, 0}});
  const Match earlier({7, 7}, {8, 8});
  const std::vector<Match> matches = match(queries, indexed, {earlier});
  ASSERT_FALSE(matches.empty());
  EXPECT_EQ(matches[0].pt1, earlier.pt1);
  EXPECT_EQ(matches[0].pt2, earlier.pt2);
  // Query 2 is about as far from all three rows and is rejected; queries 0
  // and 3 share their nearest row.
  EXPECT_EQ(rowPairs({matches.begin() + 1, matches.end()}), (std::vector<RowPair>{{0, 1}, {1, 0}, {3, 1}}));
}

TEST(MatchDescriptors, NothingToMatchAppendsNothing) {
  const cv::Mat two = descriptorRows({{0, 0}, {5, 5}});
  const cv::Mat empty(0, 2, CV_32F);
  const Match earlier({1, 1}, {2, 2});
  struct Case {
    const char* name;
    cv::Mat first, second;
  };
  const std::vector<Case> cases = {
      {"empty first", empty, two},
      {"empty second", two, empty},
      {"unallocated first", cv::Mat(), two},
      {"one row indexed", two, descriptorRows({{0, 0}})},
      {"one finite row indexed", two, descriptorRows({{0, 0}, {notANumber, 0}})},
      {"no finite query", descriptorRows({{notANumber, 1}}), two},
  };
  for (const Case& c : cases) {
    const std::vector<Match> matches = match(c.first, c.second, {earlier});
    ASSERT_EQ(matches.size(), 1u) << c.name;
    EXPECT_EQ(matches[0].pt1, earlier.pt1) << c.name;
  }
}

TEST(MatchDescriptors, NonFiniteRowsTakeNoPart) {
  // Unfiltered, these rows make FLANN miss true neighbours or fail.
  cv::theRNG() = cv::RNG(5);
  cv::Mat indexed = randomDescriptors(600, 49, 3);
  for (int row = 1; row < indexed.rows; row += 3) indexed.row(row).setTo(notANumber);
  indexed.at<float>(5, 20) = std::numeric_limits<float>::infinity();
  const std::vector<int> sources = {0, 2, 3, 597, 599, 300};
  cv::Mat queries = nearCopies(indexed, sources);
  queries.at<float>(2, 7) = notANumber;

  const std::vector<RowPair> pairs = rowPairs(match(queries, indexed));
  EXPECT_EQ(pairs, (std::vector<RowPair>{{0, 0}, {1, 2}, {3, 597}, {4, 599}, {5, 300}}));
}

TEST(MatchDescriptors, FiniteDescriptorsGiveExactlyFlannsResult) {
  // Many rows of few dimensions, so that the search is truly approximate and
  // depends on the random trees; FLANN's trees grow from the seed that the
  // matcher takes from the indexed rows. The matcher searches its queries in
  // parallel blocks, FLANN here in one.
  const cv::Mat indexed = randomDescriptors(3000, 8, 11);
  const cv::Mat queries = randomDescriptors(500, 8, 12);
  const std::vector<Match> matches = match(queries, indexed);

  cv::theRNG() = cv::RNG(DescriptorIndex::seedOf(indexed));
  cv::flann::Index index(indexed, cv::flann::KDTreeIndexParams(4), cvflann::FLANN_DIST_L2);
  cv::Mat indices(queries.rows, 2, CV_32S), dists(queries.rows, 2, CV_32F);
  index.knnSearch(queries, indices, dists, 2, cv::flann::SearchParams(64, 0, true));
  std::vector<RowPair> expected;
  for (int i = 0; i < queries.rows; ++i) {
    if (dists.at<float>(i, 1) * 0.6 > dists.at<float>(i, 0)) expected.push_back({i, indices.at<int>(i, 0)});
  }
  ASSERT_GT(expected.size(), 10u);
  EXPECT_EQ(rowPairs(matches), expected);
}

namespace {

// One-byte rows: a query of 0 lies at the Hamming distance of a row's set bits.
cv::Mat byteRows(const std::vector<unsigned char>& values) {
  cv::Mat rows(static_cast<int>(values.size()), 1, CV_8U);
  for (int r = 0; r < rows.rows; ++r) rows.at<unsigned char>(r) = values[r];
  return rows;
}

}  // namespace

TEST(MatchBinaryDescriptors, RatioTestOnHammingDistances) {
  struct Case {
    const char* name;
    unsigned char nearest, second;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"1 and 2: 1.2 > 1", 0x01, 0x03, true},
      {"3 and 5: 3 is not above 3", 0x07, 0x1f, false},
      {"0 and 1", 0x00, 0x10, true},
      {"2 and 2", 0x03, 0x0c, false},
      {"3 and 6: 3.6 > 3", 0x70, 0x3f, true},
  };
  for (const Case& c : cases) {
    const cv::Mat indexed = byteRows({0xff, c.second, c.nearest});
    const std::vector<RowPair> pairs = rowPairs(match(byteRows({0x00}), indexed));
    if (c.accepted) {
      EXPECT_EQ(pairs, (std::vector<RowPair>{{0, 2}})) << c.name;
    } else {
      EXPECT_TRUE(pairs.empty()) << c.name;
    }
  }
}

TEST(MatchBinaryDescriptors, GivesTheExhaustiveHammingMatches) {
  cv::Mat indexed(800, 32, CV_8U), queries(300, 32, CV_8U);
  cv::RNG random(21);
  random.fill(indexed, cv::RNG::UNIFORM, 0, 256);
  // A third of the queries are near copies of indexed rows, one bit off.
  random.fill(queries, cv::RNG::UNIFORM, 0, 256);
  for (int i = 0; i < queries.rows; i += 3) {
    indexed.row((i * 7) % indexed.rows).copyTo(queries.row(i));
    queries.at<unsigned char>(i, 5) ^= 0x10;
  }
  std::vector<std::vector<cv::DMatch>> nearest;
  cv::BFMatcher(cv::NORM_HAMMING).knnMatch(queries, indexed, nearest, 2);
  std::vector<RowPair> expected;
  for (const std::vector<cv::DMatch>& two : nearest) {
    if (two[1].distance * 0.6 > two[0].distance) expected.push_back({two[0].queryIdx, two[0].trainIdx});
  }
  ASSERT_EQ(expected.size(), 100u);  // the near copies, and nothing by chance among random rows of 256 bits
  EXPECT_EQ(rowPairs(match(queries, indexed)), expected);
}
