// The corner systems, HARRIS and KLT: OpenCV's GFTT detector with the
// settings below, ranking corners by the Harris measure or by the smaller
// eigenvalue of the gradient matrix (Shi and Tomasi), then the border filter;
// each corner is described by its 7x7 patch (patch_descriptor_extractor.h).
// An empty image has no corners.

#include <opencv2/features2d.hpp>

#include "features/feature_systems.h"
#include "features/patch_descriptor_extractor.h"

namespace {

constexpr int maxCorners = 400;
constexpr double qualityLevel = 0.01;  // of the strongest corner's measure
constexpr double minDistance = 1.0;    // pixels between two corners
constexpr int blockSize = 3;           // side of the gradient window
constexpr double harrisK = 0.04;       // Harris free parameter

class CornerSystem : public FeatureSystem {
 public:
  explicit CornerSystem(CornerMeasure measure) : measure(measure) {}

  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override {
    keypoints.clear();
    if (image.empty()) return;
    cv::Ptr<cv::GFTTDetector> detector = cv::GFTTDetector::create(
        maxCorners, qualityLevel, minDistance, blockSize, measure == CornerMeasure::harris, harrisK);
    detector->detect(image, keypoints, cv::noArray());
    filterKeypoints(image, keypoints);
  }

  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override {
    PatchDescriptorExtractor::create()->compute(image, keypoints, descriptors);
  }

 private:
  CornerMeasure measure;
};

}  // namespace

std::unique_ptr<FeatureSystem> createCornerSystem(CornerMeasure measure) {
  return std::make_unique<CornerSystem>(measure);
}
