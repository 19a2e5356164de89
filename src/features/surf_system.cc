/*
 * Offers SURF with its default settings as a FeatureSystem. Each call makes its own SurfFeature2D,
 * so nothing is carried over between detection and description but the keypoints themselves.
 */
#include "features/feature_systems.h"
#include "features/surf/surf.h"

namespace {

class SurfSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};

}  // namespace

std::unique_ptr<FeatureSystem> createSurfSystem() { return std::make_unique<SurfSystem>(); }

void SurfSystem::detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  cv::Ptr<SurfFeature2D> detector = SurfFeature2D::create();
  detector->detect(image, keypoints);
  filterKeypoints(image, keypoints);
}

void SurfSystem::computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                    cv::Mat& descriptors) {
  cv::Ptr<SurfFeature2D> extractor = SurfFeature2D::create();
  // This can shorten keypoints, so the caller must pair the rows with the list as it stands
  // afterwards.
  extractor->compute(image, keypoints, descriptors);
}
