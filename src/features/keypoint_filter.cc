#include "features/keypoint_filter.h"

#include <algorithm>
#include <ostream>

#include "features/feature_console.h"
#include "features/feature_system.h"

bool BorderPredicate::operator()(cv::KeyPoint keypoint) const {
  const cv::Point pt(static_cast<int>(keypoint.pt.x), static_cast<int>(keypoint.pt.y));
  const bool nearBorder = pt.x < borderMargin || pt.x >= image->cols - borderMargin ||
                          pt.y < borderMargin || pt.y >= image->rows - borderMargin;
  if (nearBorder) {
    featureConsole() << "DEBUG: removing keypoint: [" << pt.x << ", " << pt.y << "]" << std::endl;
  }
  return nearBorder;
}

void FeatureSystem::filterKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  BorderPredicate predicate(image);
  // remove_if tests each element once, front to back, so the messages come
  // in list order and the kept keypoints keep theirs.
  keypoints.erase(std::remove_if(keypoints.begin(), keypoints.end(), predicate), keypoints.end());
}
