#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "dataset/image_file.h"
#include "evidence/pair_evidence.h"
#include "matching/descriptor_index.h"
#include "matching/match.h"

// The two images of a pair and the slot of the system they are compared
// under; their keypoints and descriptors of that system are computed
// already, and the column image's descriptors indexed.
struct PairInput {
  int systemIndex;
  const ImageFile& rowImage;
  const ImageFile& columnImage;
  const DescriptorIndex& columnIndex;
  // The matches an outside system's matches file gives the pair, in place
  // of descriptor matching; none for a system whose descriptors are matched.
  const std::vector<Match>* givenMatches = nullptr;

  const cv::Mat& rowDescriptors() const { return rowImage.descriptors[systemIndex]; }
  const cv::Mat& columnDescriptors() const { return columnImage.descriptors[systemIndex]; }
  const std::vector<cv::KeyPoint>& rowKeypoints() const { return rowImage.keypoints[systemIndex]; }
  const std::vector<cv::KeyPoint>& columnKeypoints() const { return columnImage.keypoints[systemIndex]; }
};

// What the session shows of a pair: everything computed from its features.
struct PairResults {
  std::vector<Match> matches;  // the ratio test's matches, row image to column image
  std::vector<double> dispgrad;  // one total displacement gradient per match
  double median = 0;  // the median total of the filter's final pass
  double dispGradFactor = 0;  // the filter's: a match passes when median * dispGradFactor > dispgrad[i]
  std::vector<cv::DMatch> flannMatches;  // the 'm' view's matches; empty until it is asked for
  PairEvidence evidence;  // counts, RANSAC fits and ground truth, shown on request only
  double computeMs = 0;  // how long matching, filtering and the evidence took
};

// Matches the pair (or takes its given matches), filters the matches by
// displacement gradient and
// gathers the evidence on them, against groundTruth (the homography from the
// row image onto the column image) when there is one. The 'm' view's
// matches are left to computeFlannMatches.
PairResults computePair(const PairInput& pair, const std::optional<cv::Matx33d>& groundTruth = std::nullopt);

// The 'm' view's matcher: for every finite row-image descriptor its nearest
// finite column-image descriptor, in a forest of 4 kd-trees searched with 32
// checks, as OpenCV's FlannBasedMatcher gives it (distances not squared).
// None when either image has no finite descriptor. Only the row-image
// descriptors of rows are searched, when given; each is searched on its
// own, so the matches of consecutive ranges make those of the whole.
std::vector<cv::DMatch> computeFlannMatches(const PairInput& pair, const cv::Range& rows = cv::Range::all());
