#include "features/corner_detector.h"

#include <opencv2/features2d.hpp>

namespace {

constexpr int maxCorners = 400;
constexpr double qualityLevel = 0.01;  // of the strongest corner's measure
constexpr double minDistance = 1.0;    // pixels between two corners
constexpr int blockSize = 3;           // side of the gradient window
constexpr double harrisK = 0.04;       // Harris free parameter

}  // namespace

void detectCorners(const cv::Mat& image, CornerMeasure measure, std::vector<cv::KeyPoint>& keypoints) {
  keypoints.clear();
  if (image.empty()) return;
  cv::Ptr<cv::GFTTDetector> detector = cv::GFTTDetector::create(
      maxCorners, qualityLevel, minDistance, blockSize, measure == CornerMeasure::harris, harrisK);
  detector->detect(image, keypoints, cv::noArray());
}
