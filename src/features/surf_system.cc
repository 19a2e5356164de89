#include "features/feature_systems.h"

// Until our own SURF is in place this system finds nothing rather than
// presenting another algorithm's keypoints under its name.
void SurfSystem::detectKeypoints(const cv::Mat&, std::vector<cv::KeyPoint>& keypoints) { keypoints.clear(); }

void SurfSystem::computeDescriptors(const cv::Mat&, std::vector<cv::KeyPoint>&, cv::Mat& descriptors) {
  descriptors.release();
}
