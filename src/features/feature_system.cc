#include "features/feature_system.h"

#include "matching/displacement_gradient_filter.h"

std::string featureSystemName(int index) {
  static const char* const names[featureSystemCount] = {"HARRIS", "KLT", "SIFT", "SURF"};
  if (index < 0 || index >= featureSystemCount) return "";
  return names[index];
}

int featureSystemIndex(const std::string& name) {
  for (int index = 0; index < featureSystemCount; ++index)
    if (featureSystemName(index) == name) return index;
  return -1;
}

std::vector<std::string> builtInSystemNames() {
  std::vector<std::string> names;
  for (int index = 0; index < featureSystemCount; ++index) names.push_back(featureSystemName(index));
  return names;
}

FeatureSystem::FeatureSystem() : dispGradFactor(DisplacementGradientFilterSettings().dispGradFactor) {}

void FeatureSystem::detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                      cv::Mat& descriptors) {
  detectKeypoints(image, keypoints);
  computeDescriptors(image, keypoints, descriptors);
}
