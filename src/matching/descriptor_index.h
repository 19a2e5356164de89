#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include "matching/finite_rows.h"

// A FLANN forest of 4 randomised kd-trees (L2, which reports squared
// distances) on the finite rows of one image's float descriptors, searched
// for the nearest neighbours of another image's finite descriptor rows. Row
// numbers go in and come out as those of the two descriptor matrices.
//
// Binary descriptors (uint8, as ORB's or a learned binary descriptor's
// bytes) are searched exhaustively by Hamming distance instead, which is
// exact and deterministic: an approximate index (LSH) would save little on
// the few thousand keypoints of an image and could miss true neighbours.
// A Hamming distance is the squared Euclidean distance between the bit
// vectors, so the ratio test reads both kinds of distance alike.
//
// The trees are grown from a seed taken from the indexed rows, so that an
// image's index, and every match found in it, is the same whichever pairs
// were computed before it and on whichever thread.
class DescriptorIndex {
 public:
  // descriptors: CV_32F or CV_8U (or empty), one row per keypoint.
  explicit DescriptorIndex(const cv::Mat& descriptors);

  // The number of rows indexed: the finite ones.
  int size() const { return indexed.rows().rows; }
  // The shape of the descriptor matrix.
  int rowCount() const { return rows; }
  int columnCount() const { return columns; }
  // CV_32F or CV_8U: what queries must be.
  int type() const { return rowType; }

  // The k nearest indexed rows of each finite row of queries.
  struct Neighbours {
    std::vector<int> queryRows;  // the queries' row numbers, ascending
    cv::Mat indices;             // CV_32S, k per query: rows of the indexed matrix, nearest first
    cv::Mat distances;           // CV_32F, k per query: squared distances, or Hamming distances
  };
  // The seed of the trees of rows (continuous): a hash of their shape and
  // bytes.
  static std::uint64_t seedOf(const cv::Mat& rows);

  // Searches with checks leaves checked, eps 0 and sorted results; nothing
  // when the index holds fewer than k rows or queries has no finite row.
  Neighbours search(const cv::Mat& queries, int k, int checks) const;

 private:
  int rows, columns, rowType;
  FiniteRows indexed;
  // Its search reads the trees only, but OpenCV declares it non-const.
  // None for binary descriptors.
  std::unique_ptr<cv::flann::Index> index;
};
