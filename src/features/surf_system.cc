#include "features/feature_systems.h"
#include "features/surf/surf.h"

void SurfSystem::detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  cv::Ptr<SurfFeature2D> detector = SurfFeature2D::create();
  detector->detect(image, keypoints);
  filterKeypoints(image, keypoints);
}

void SurfSystem::computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                    cv::Mat& descriptors) {
  cv::Ptr<SurfFeature2D> extractor = SurfFeature2D::create();
  extractor->compute(image, keypoints, descriptors);
}
