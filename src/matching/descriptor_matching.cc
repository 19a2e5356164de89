// Descriptor matching: for every descriptor of the first image, its nearest
// and second-nearest descriptor of the second image, found in a FLANN forest
// of 4 randomised kd-trees on the second image's descriptors (L2, which
// reports squared distances; 64 checks, eps 0, sorted results). The nearest
// is kept when d1 * 0.6 > d0, in double and strictly, so equal distances
// and NaN reject.
//
// Rows with a NaN or infinite element (the patch descriptor of a flat patch)
// take no part. FLANN cannot cope with them: they corrupt the kd-trees, so
// that finite queries miss their true neighbours, and a non-finite query, or
// an index with fewer than two finite rows, fails FLANN's search with an
// assertion. Only the finite rows are indexed and searched, and their row
// numbers are mapped back; when all rows are finite, the index is built on
// the descriptors as given, so the result is exactly FLANN's.
//
// FLANN searches every query on its own: the trees are only read, and each
// thread searches with a heap of its own. So the queries are searched in
// parallel blocks, with the result of one search over all of them.

#include <algorithm>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include "features/feature_system.h"
#include "matching/finite_rows.h"

namespace {

constexpr int kdTreeCount = 4;
constexpr int searchChecks = 64;
constexpr float searchEps = 0;
constexpr bool sortedResults = true;
constexpr int neighbourCount = 2;
constexpr double ratioTestFactor = 0.6;
// Queries per parallel search: a block takes a millisecond or more.
constexpr int queryBlock = 128;

}  // namespace

void FeatureSystem::matchDescriptors(const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& descriptors1,
                                     const std::vector<cv::KeyPoint>& keypoints2, const cv::Mat& descriptors2,
                                     std::vector<Match>& matches) {
  if (descriptors1.empty() || descriptors2.empty()) return;
  // Every row must have its keypoint, and FLANN's L2 needs floats of one width.
  CV_Assert(descriptors1.type() == CV_32F && descriptors2.type() == CV_32F &&
            descriptors1.cols == descriptors2.cols && descriptors1.rows == static_cast<int>(keypoints1.size()) &&
            descriptors2.rows == static_cast<int>(keypoints2.size()));

  const FiniteRows indexed(descriptors2);
  if (indexed.rows().rows < neighbourCount) return;
  const FiniteRows queries(descriptors1);
  if (queries.rows().empty()) return;

  cv::flann::Index flann_index(indexed.rows(), cv::flann::KDTreeIndexParams(kdTreeCount), cvflann::FLANN_DIST_L2);
  const int n = queries.rows().rows;
  cv::Mat m_indices(n, neighbourCount, CV_32S);
  cv::Mat m_dists(n, neighbourCount, CV_32F);
  const int blocks = (n + queryBlock - 1) / queryBlock;
  cv::parallel_for_(cv::Range(0, blocks), [&](const cv::Range& range) {
    const int begin = range.start * queryBlock;
    const int end = std::min(n, range.end * queryBlock);
    flann_index.knnSearch(queries.rows().rowRange(begin, end), m_indices.rowRange(begin, end),
                          m_dists.rowRange(begin, end), neighbourCount,
                          cv::flann::SearchParams(searchChecks, searchEps, sortedResults));
  }, blocks);

  for (int i = 0; i < n; ++i) {
    const double d0 = m_dists.at<float>(i, 0);
    const double d1 = m_dists.at<float>(i, 1);
    if (d1 * ratioTestFactor > d0) {
      const int nearest = indexed.originalRow(m_indices.at<int>(i, 0));
      matches.emplace_back(keypoints1[queries.originalRow(i)].pt, keypoints2[nearest].pt);
    }
  }
}
