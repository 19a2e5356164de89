// FLANN builds its randomised trees with OpenCV's random number generator
// of the calling thread, whose state depends on everything that thread drew
// before. The trees are grown from a seed taken from the indexed rows
// instead, so an image's index, and every match found in it, is the same
// whichever pairs were computed before and on whichever thread; the
// thread's generator is left as it was.
//
// FLANN searches every query on its own: the trees are only read, and each
// thread searches with a heap of its own. So the queries are searched in
// parallel blocks, with the result of one search over all of them.

#include "matching/descriptor_index.h"

#include <algorithm>
#include <cstdint>

#include "parallel/parallel_loop.h"

namespace {

constexpr int kdTreeCount = 4;
constexpr float searchEps = 0;
constexpr bool sortedResults = true;
// Queries per parallel search: a block takes a millisecond or more.
constexpr int queryBlock = 128;

// FLANN's L2 needs floats; Hamming distances are taken of bytes.
const cv::Mat& indexableRows(const cv::Mat& descriptors) {
  CV_Assert(descriptors.empty() || descriptors.type() == CV_32F || descriptors.type() == CV_8U);
  return descriptors;
}

}  // namespace

// FNV-1a over the bytes of the rows, with their shape.
std::uint64_t DescriptorIndex::seedOf(const cv::Mat& rows) {
  constexpr std::uint64_t prime = 1099511628211ull;
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * prime;
  };
  const int shape[] = {rows.rows, rows.cols};
  mix(reinterpret_cast<const unsigned char*>(shape), sizeof shape);
  mix(rows.ptr(), rows.total() * rows.elemSize());
  return hash;
}

DescriptorIndex::DescriptorIndex(const cv::Mat& descriptors)
    : rows(descriptors.rows),
      columns(descriptors.cols),
      rowType(descriptors.empty() ? CV_32F : descriptors.type()),
      indexed(indexableRows(descriptors)) {
  if (size() == 0 || rowType == CV_8U) return;
  cv::RNG& generator = cv::theRNG();
  const cv::RNG threadState = generator;
  generator = cv::RNG(seedOf(indexed.rows()));
  index = std::make_unique<cv::flann::Index>(indexed.rows(), cv::flann::KDTreeIndexParams(kdTreeCount),
                                             cvflann::FLANN_DIST_L2);
  generator = threadState;
}

DescriptorIndex::Neighbours DescriptorIndex::search(const cv::Mat& queries, int k, int checks) const {
  Neighbours found;
  if (size() < k) return found;
  const FiniteRows finiteQueries(queries);
  const int n = finiteQueries.rows().rows;
  if (n == 0) return found;

  found.indices.create(n, k, CV_32S);
  found.distances.create(n, k, CV_32F);
  if (!index) {
    // Exhaustive, nearest first; of equal distances the lower row first.
    CV_Assert(queries.type() == CV_8U);
    cv::Mat hamming;
    cv::batchDistance(finiteQueries.rows(), indexed.rows(), hamming, CV_32S, found.indices, cv::NORM_HAMMING, k);
    hamming.convertTo(found.distances, CV_32F);
    found.queryRows.resize(n);
    for (int i = 0; i < n; ++i) found.queryRows[i] = i;
    return found;
  }
  const int blocks = (n + queryBlock - 1) / queryBlock;
  parallelLoop(cv::Range(0, blocks), blocks, [&](const cv::Range& range) {
    const int begin = range.start * queryBlock;
    const int end = std::min(n, range.end * queryBlock);
    index->knnSearch(finiteQueries.rows().rowRange(begin, end), found.indices.rowRange(begin, end),
                     found.distances.rowRange(begin, end), k, cv::flann::SearchParams(checks, searchEps, sortedResults));
  });

  found.queryRows.resize(n);
  for (int i = 0; i < n; ++i) found.queryRows[i] = finiteQueries.originalRow(i);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) found.indices.at<int>(i, j) = indexed.originalRow(found.indices.at<int>(i, j));
  }
  return found;
}
