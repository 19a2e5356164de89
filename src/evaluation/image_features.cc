#include "evaluation/image_features.h"

#include <ostream>

#include "features/feature_console.h"

void ensureFeatures(FeatureSystem* system, int systemIndex, ImageFile& imageFile) {
  if (system == nullptr) return;
  // systemIndex selects the record's slot.
  CV_Assert(systemIndex >= 0 && systemIndex < static_cast<int>(imageFile.keypoints.size()));
  std::vector<cv::KeyPoint>& keypoints = imageFile.keypoints[systemIndex];
  cv::Mat& descriptors = imageFile.descriptors[systemIndex];
  std::ostream& console = featureConsole();
  // An empty list or matrix counts as not yet computed, so a system that
  // found nothing is asked again next time.
  if (keypoints.empty() && descriptors.total() == 0) {
    // Both in one pass where the system can; its descriptor line is printed
    // after the pass, which prints nothing of its own once detection is done.
    console << "Calculating keypoints for " << imageFile.getDisplayName() << std::endl;
    system->detectAndDescribe(imageFile.image, keypoints, descriptors);
    console << "Calculating descriptors for " << imageFile.getDisplayName() << std::endl;
    return;
  }
  if (keypoints.empty()) {
    console << "Calculating keypoints for " << imageFile.getDisplayName() << std::endl;
    system->detectKeypoints(imageFile.image, keypoints);
  }
  if (descriptors.total() == 0) {
    console << "Calculating descriptors for " << imageFile.getDisplayName() << std::endl;
    system->computeDescriptors(imageFile.image, keypoints, descriptors);
  }
}
