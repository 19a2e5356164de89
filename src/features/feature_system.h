#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"

// The number of feature systems; a feature system index runs from 0 to
// featureSystemCount - 1: 0 HARRIS, 1 KLT, 2 SIFT, 3 SURF.
constexpr int featureSystemCount = 4;

// "HARRIS", "KLT", "SIFT" or "SURF" for index 0 to 3; "" for any other index.
std::string featureSystemName(int index);

// The index whose featureSystemName is name; -1 for any other name.
int featureSystemIndex(const std::string& name);

// HARRIS, KLT, SIFT, SURF: what a session judges unless told otherwise.
std::vector<std::string> builtInSystemNames();

// Why name cannot name an outside system, or "" when it can. A system's name
// stands in the landmark files' headers, the journal and the report: a
// short word of letters, digits and _ . + -, that no built-in system's name
// resembles in any case.
std::string outsideSystemNameFault(const std::string& name);

// One keypoint pipeline: a detector and a descriptor extractor, plus the
// matching and filtering that all pipelines share. A system keeps no state
// between calls: every call builds its OpenCV objects afresh.
class FeatureSystem {
 public:
  FeatureSystem();
  virtual ~FeatureSystem() = default;

  // Replaces keypoints by those found in image, already passed through
  // filterKeypoints.
  virtual void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) = 0;

  // One CV_32F row per keypoint, in list order. The extractor may drop
  // keypoints it cannot describe; list and rows stay in step.
  virtual void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                  cv::Mat& descriptors) = 0;

  // detectKeypoints, then computeDescriptors on its keypoints; a system
  // whose library finds and describes in one pass overrides it with that
  // pass, giving the same keypoints and rows.
  virtual void detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors);

  // Removes the keypoints closer than borderMargin pixels to the border of
  // image, printing one line per removed keypoint.
  void filterKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints);

  // Appends one Match per keypoint of the first image whose nearest
  // neighbour in the second image passes the ratio test.
  void matchDescriptors(const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& descriptors1,
                        const std::vector<cv::KeyPoint>& keypoints2, const cv::Mat& descriptors2,
                        std::vector<Match>& matches);

  // One total displacement gradient per match (999999 for rejected ones)
  // and the median total of the final pass.
  void filterByDisplacementGradient(const std::vector<Match>& matches, std::vector<double>& dispgrad,
                                    double& median);

  // Displacement gradient of two matches: how much their displacements
  // differ relative to the distance of their midpoints.
  static double pairDisplacementGradient(const Match& first, const Match& second);

  // The value at position count / 2 of values sorted in ascending order;
  // 0 for no values. values is reordered.
  static double selectMedian(std::vector<double>& values);

  // A match whose total exceeds median * dispGradFactor is rejected.
  double dispGradFactor;
};
