#pragma once

// Geometric evidence on one image pair, kept beside the operator's verdict:
// the counts of the matching stages, how many filtered matches a homography
// and a fundamental matrix fitted by RANSAC explain, and, when there is
// ground truth for the pair, how many filtered matches it confirms and how
// far the fitted homography lies from it.
//
// Fits: OpenCV's findHomography and findFundamentalMat with USAC_MAGSAC
// (MAGSAC++, Barath et al., CVPR 2020) on the filtered matches, from the row
// image to the column image, with the inlier threshold ransacThresholdPx,
// confidence ransacConfidence and at most ransacIterations iterations. USAC
// draws its samples from a generator of its own with a fixed seed, so the
// same matches always give the same evidence.
//
// Ground truth: a filtered match is correct within d pixels when its column
// point lies within d pixels of its row point mapped by the ground-truth
// homography, for d in correctnessRadiiPx. The corner error is the mean
// distance between the row image's corners (0, 0), (w-1, 0), (w-1, h-1),
// (0, h-1) mapped by the fitted homography and by the ground truth.

#include <array>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"
#include "results/results_files.h"

constexpr double ransacThresholdPx = 3.0;  // OpenCV's default reprojection threshold
constexpr double ransacConfidence = 0.999;
constexpr int ransacIterations = 10000;
constexpr int homographySampleSize = 4;   // fewer matches fit no homography
constexpr int fundamentalSampleSize = 8;  // fewer fit no fundamental matrix

// What matching found on the pair, as the evidence reads it.
struct MatchedPair {
  std::size_t rowKeypoints = 0;
  std::size_t columnKeypoints = 0;
  const std::vector<Match>& matches;  // those of the ratio test
  const std::vector<double>& dispgrad;
  double median = 0;
  double dispGradFactor = 0;
  cv::Size rowImageSize;
};

struct GroundTruthEvidence {
  // Filtered matches correct within each of correctnessRadiiPx.
  std::array<int, correctnessRadiiPx.size()> correct{};
  // Mean corner distance in pixels; none without a fitted homography.
  std::optional<double> cornerErrorPx;
};

struct PairEvidence {
  int rowKeypoints = 0;
  int columnKeypoints = 0;
  int ratioMatches = 0;
  int filteredMatches = 0;
  // None with too few filtered matches or when no model was found.
  std::optional<int> homographyInliers;
  std::optional<int> fundamentalInliers;
  std::optional<cv::Matx33d> homography;  // the fitted one
  std::vector<Match> filtered;            // the filtered matches, in order
  // Per filtered match, whether the fitted homography explains it; all
  // false without one.
  std::vector<bool> homographyInlier;
  // None without ground truth for the pair.
  std::optional<GroundTruthEvidence> groundTruth;
};

// groundTruth maps the row image onto the column image.
PairEvidence computePairEvidence(const MatchedPair& pair, const std::optional<cv::Matx33d>& groundTruth);

// point mapped by homography.
cv::Point2d mapPoint(const cv::Matx33d& homography, const cv::Point2d& point);
