/*
 * Turns the features of an image pair into matches, filter totals and evidence, and separately
 * into the nearest-neighbour matches of the 'm' view. computePair runs its stages in sequence,
 * each reading what the earlier ones left in the results. Neither function keeps anything between
 * calls.
 */
#include "evaluation/pair_computation.h"

#include <chrono>
#include <cmath>

#include "evaluation/elapsed_time.h"
#include "matching/descriptor_matching.h"
#include "matching/displacement_gradient_filter.h"

namespace {

constexpr int flannViewChecks = 32;

}  // namespace

PairResults computePair(const PairInput& pair, const std::optional<cv::Matx33d>& groundTruth) {
  const auto start = std::chrono::steady_clock::now();
  PairResults results;
  // Given matches replace only the descriptor matching; the filter and the evidence treat them
  // alike.
  if (pair.givenMatches) {
    results.matches = *pair.givenMatches;
  } else {
    matchDescriptors(pair.rowKeypoints(), pair.rowDescriptors(), pair.columnKeypoints(), pair.columnIndex,
                     results.matches);
  }
  const DisplacementGradientFilterSettings filter;
  filterByDisplacementGradient(results.matches, filter, results.dispgrad, results.median);
  results.dispGradFactor = filter.dispGradFactor;
  const MatchedPair matched{pair.rowKeypoints().size(), pair.columnKeypoints().size(), results.matches,
                            results.dispgrad,           results.median,
                            results.dispGradFactor,     pair.rowImage.image.size()};
  results.evidence = computePairEvidence(matched, groundTruth);
  results.computeMs = millisecondsSince(start);
  return results;
}

std::vector<cv::DMatch> computeFlannMatches(const PairInput& pair, const cv::Range& rows) {
  const cv::Mat& descriptors = pair.rowDescriptors();
  const cv::Mat searched = rows == cv::Range::all() ? descriptors : descriptors.rowRange(rows);
  // Query rows count from the start of the searched block: with rows 2048 to 4096, query row 5 is
  // descriptor 2053 of the image.
  const int firstRow = rows == cv::Range::all() ? 0 : rows.start;
  const DescriptorIndex::Neighbours nearest = pair.columnIndex.search(searched, 1, flannViewChecks);
  std::vector<cv::DMatch> matches;
  matches.reserve(nearest.queryRows.size());
  for (std::size_t i = 0; i < nearest.queryRows.size(); ++i) {
    const int row = static_cast<int>(i);
    // Result i need not be descriptor i, since non-finite descriptors get no result; queryRows
    // names the descriptor. The root undoes the squared distance, 9 becoming 3.
    matches.emplace_back(firstRow + nearest.queryRows[i], nearest.indices.at<int>(row, 0),
                         std::sqrt(nearest.distances.at<float>(row, 0)));
  }
  return matches;
}
