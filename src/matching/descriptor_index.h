#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include "matching/finite_rows.h"

// A FLANN forest of 4 randomised kd-trees (L2, which reports squared
// distances) on the finite rows of one image's descriptors, searched for
// the nearest neighbours of another image's finite descriptor rows. Row
// numbers go in and come out as those of the two descriptor matrices.
//
// The trees are grown from a seed taken from the indexed rows, so that an
// image's index, and every match found in it, is the same whichever pairs
// were computed before it and on whichever thread.
class DescriptorIndex {
 public:
  // descriptors: CV_32F (or empty), one row per keypoint.
  explicit DescriptorIndex(const cv::Mat& descriptors);

  // The number of rows indexed: the finite ones.
  int size() const { return indexed.rows().rows; }
  // The shape of the descriptor matrix.
  int rowCount() const { return rows; }
  int columnCount() const { return columns; }

  // The k nearest indexed rows of each finite row of queries.
  struct Neighbours {
    std::vector<int> queryRows;  // the queries' row numbers, ascending
    cv::Mat indices;             // CV_32S, k per query: rows of the indexed matrix, nearest first
    cv::Mat distances;           // CV_32F, k per query: squared distances
  };
  // The seed of the trees of rows (continuous): a hash of their shape and
  // bytes.
  static std::uint64_t seedOf(const cv::Mat& rows);

  // Searches with checks leaves checked, eps 0 and sorted results; nothing
  // when the index holds fewer than k rows or queries has no finite row.
  Neighbours search(const cv::Mat& queries, int k, int checks) const;

 private:
  int rows, columns;
  FiniteRows indexed;
  // Its search reads the trees only, but OpenCV declares it non-const.
  std::unique_ptr<cv::flann::Index> index;
};
