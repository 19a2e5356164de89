#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "dataset/image_file.h"
#include "features/feature_system.h"

// What the operator's commands see of the pair on screen: the two records,
// the current system's matches and their displacement gradients, and the
// matcher result of the 'm' view. Fresh for every visit of a pair.
struct PairVisit {
  FeatureSystem& system;
  int systemIndex;
  const ImageFile& rowImage;
  const ImageFile& columnImage;
  std::vector<Match> matches;
  std::vector<double> dispgrad;
  double median = 0;
  std::vector<cv::DMatch> allMatches;
  int key = 0;

  const cv::Mat& rowDescriptors() const { return rowImage.descriptors[systemIndex]; }
  const cv::Mat& columnDescriptors() const { return columnImage.descriptors[systemIndex]; }
  const std::vector<cv::KeyPoint>& rowKeypoints() const { return rowImage.keypoints[systemIndex]; }
  const std::vector<cv::KeyPoint>& columnKeypoints() const { return columnImage.keypoints[systemIndex]; }
};

// Judgements of the current system and landmark, for the progress line.
struct SystemProgress {
  int completedCount = 0;
  float comparisonCount = 0;  // n x n, as the progress line prints it
};

// How the visit of a pair ended.
enum class PairOutcome { judgedMatch, judgedMismatch, undone, windowClosed };
