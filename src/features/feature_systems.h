#pragma once

#include "features/feature_system.h"

// The four pipelines, in feature system index order.

// GFTT corners with the Harris measure, 7x7 patch descriptor.
class HarrisSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};

// GFTT corners with the minimum-eigenvalue measure, 7x7 patch descriptor.
class KLTSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};

// OpenCV's SIFT as detector and extractor.
class SiftSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};

// Our SURF as detector and extractor.
class SurfSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};
