#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "evidence/pair_evidence.h"
#include "matching/descriptor_index.h"
#include "matching/descriptor_matching.h"
#include "matching/displacement_gradient_filter.h"

// The evidence of a pair as the session gathers it: the ratio test's
// matches of the row's descriptors among the column's, the default
// displacement-gradient filter, then the evidence against truth.
inline PairEvidence matchedPairEvidence(const std::vector<cv::KeyPoint>& rowKeypoints, const cv::Mat& rowDescriptors,
                                        const std::vector<cv::KeyPoint>& columnKeypoints,
                                        const cv::Mat& columnDescriptors, cv::Size rowImageSize,
                                        const std::optional<cv::Matx33d>& truth) {
  std::vector<Match> matches;
  std::vector<double> dispgrad;
  double median = 0;
  const DisplacementGradientFilterSettings filter;
  matchDescriptors(rowKeypoints, rowDescriptors, columnKeypoints, DescriptorIndex(columnDescriptors), matches);
  filterByDisplacementGradient(matches, filter, dispgrad, median);
  const MatchedPair pair{rowKeypoints.size(), columnKeypoints.size(), matches, dispgrad, median,
                         filter.dispGradFactor, rowImageSize};
  return computePairEvidence(pair, truth);
}
