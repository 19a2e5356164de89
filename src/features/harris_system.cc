/*
 * Joins corners ranked by the Harris measure to the patch descriptor.
 */
#include "features/corner_detector.h"
#include "features/feature_systems.h"
#include "features/patch_descriptor_extractor.h"

void HarrisSystem::detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  // Filtering follows detection so that each 7x7 patch described later fits inside the image.
  detectCorners(image, CornerMeasure::harris, keypoints);
  filterKeypoints(image, keypoints);
}

void HarrisSystem::computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                      cv::Mat& descriptors) {
  PatchDescriptorExtractor extractor;
  extractor.compute(image, keypoints, descriptors);
}
