#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// The number of feature systems; a feature system index runs from 0 to
// featureSystemCount - 1: 0 HARRIS, 1 KLT, 2 SIFT, 3 SURF.
constexpr int featureSystemCount = 4;

// "HARRIS", "KLT", "SIFT" or "SURF" for index 0 to 3; "" for any other index.
std::string featureSystemName(int index);

// The index whose featureSystemName is name; -1 for any other name.
int featureSystemIndex(const std::string& name);

// HARRIS, KLT, SIFT, SURF: what a session judges unless told otherwise.
std::vector<std::string> builtInSystemNames();

// The systems a journal names, or the four built in when it names none (a
// journal of version 1).
std::vector<std::string> systemsOrBuiltIn(const std::vector<std::string>& named);

// Why name cannot name an outside system, or "" when it can. A system's name
// stands in the landmark files' headers, the journal and the report: a
// short word of letters, digits and _ . + -, that no built-in system's name
// resembles in any case.
std::string outsideSystemNameFault(const std::string& name);

// One keypoint pipeline: a detector, the border filter and a descriptor
// extractor. Matching and filtering the matches, which all pipelines share,
// belong to matching/. A system keeps no state between calls: every call
// builds its OpenCV objects afresh.
class FeatureSystem {
 public:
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
};
