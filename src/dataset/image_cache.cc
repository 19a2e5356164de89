#include "dataset/image_cache.h"

#include <iostream>

#include "dataset/grey_image.h"

ImageFile& getImageFile(ImageCache& imageCache, const std::string& landmarkName, const std::string& path) {
  ImageFile& imageFile = imageCache[path];
  if (imageFile.isUnloaded()) {
    imageFile.setNames(landmarkName, path);
    std::string refusal;
    imageFile.image = readGreyImage(path, &refusal);
    if (imageFile.image.empty()) {
      std::cerr << "warning: " << refusal << ", judged without features: " << path << std::endl;
    }
  }
  return imageFile;
}

void ensureFeatures(FeatureSystem* system, int systemIndex, ImageFile& imageFile) {
  if (system == nullptr) return;
  CV_Assert(systemIndex >= 0 && systemIndex < featureSystemCount);  // selects the record's slot
  std::vector<cv::KeyPoint>& keypoints = imageFile.keypoints[systemIndex];
  cv::Mat& descriptors = imageFile.descriptors[systemIndex];
  // An empty list or matrix counts as not yet computed, so a system that
  // found nothing is asked again next time.
  if (keypoints.empty()) {
    std::cout << "Calculating keypoints for " << imageFile.getDisplayName() << std::endl;
    system->detectKeypoints(imageFile.image, keypoints);
  }
  if (descriptors.total() == 0) {
    std::cout << "Calculating descriptors for " << imageFile.getDisplayName() << std::endl;
    system->computeDescriptors(imageFile.image, keypoints, descriptors);
  }
}
