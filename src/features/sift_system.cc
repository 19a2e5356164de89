// The SIFT system: OpenCV's SIFT both finds and describes the keypoints,
// built afresh for every call with the settings below. Detection ends with
// the border filter; description may drop keypoints it cannot describe, in
// the list it is given, so that list and descriptor rows stay in step.

#include <opencv2/features2d.hpp>

#include "features/feature_systems.h"
#include "features/keypoint_filter.h"

namespace {

constexpr int maxFeatures = 0;  // no limit
constexpr int layersPerOctave = 3;
constexpr double contrastThreshold = 0.04;
constexpr double edgeThreshold = 10.0;
constexpr double baseSigma = 1.6;  // blur of the first pyramid layer

// OpenCV's SIFT fails (it even corrupts memory) when it is asked to describe
// keypoints of an image only a few pixels across. No keypoint that passes the
// border filter fits in an image narrower than this, so nothing is lost by
// not asking.
constexpr int minDescribableSide = 2 * borderMargin + 1;

cv::Ptr<cv::SIFT> createSift() {
  return cv::SIFT::create(maxFeatures, layersPerOctave, contrastThreshold, edgeThreshold, baseSigma);
}

class SiftSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
};

}  // namespace

std::unique_ptr<FeatureSystem> createSiftSystem() { return std::make_unique<SiftSystem>(); }

void SiftSystem::detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  keypoints.clear();
  if (image.empty()) return;
  cv::Ptr<cv::SIFT> detector = createSift();
  detector->detect(image, keypoints, cv::noArray());
  filterKeypoints(image, keypoints);
}

void SiftSystem::computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                                    cv::Mat& descriptors) {
  if (keypoints.empty() || image.cols < minDescribableSide || image.rows < minDescribableSide) {
    keypoints.clear();
    descriptors.release();
    return;
  }
  cv::Ptr<cv::SIFT> extractor = createSift();
  extractor->compute(image, keypoints, descriptors);
}
