// The SIFT system: OpenCV's SIFT both finds and describes the keypoints,
// built afresh for every call with the settings below. Detection ends with
// the border filter; description may drop keypoints it cannot describe, in
// the list it is given, so that list and descriptor rows stay in step.
//
// Finding and describing at once builds the scale space once instead of
// twice (1.6 to 1.8 times faster), and gives the very keypoints and rows of
// the two passes: the border filter then removes keypoints with their rows.
// One condition: describing given keypoints builds the scale space from the
// octave of the lowest keypoint, and detection from the doubled image
// (octave -1). The spaces agree only when some kept keypoint lies in octave
// -1; when none does, the kept keypoints are described again on their own.

#include <algorithm>
#include <mutex>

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

// OpenCV's SIFT holds the scale space of the image at double size while it
// runs, about 240 MB per megapixel of the image: one at a time in the
// process, whichever thread asks, so that computing ahead never holds two.
std::mutex scaleSpaceGate;

cv::Ptr<cv::SIFT> createSift() {
  return cv::SIFT::create(maxFeatures, layersPerOctave, contrastThreshold, edgeThreshold, baseSigma);
}

// The octave a SIFT keypoint was found in: -1 for the doubled image.
int octaveOf(const cv::KeyPoint& keypoint) { return static_cast<signed char>(keypoint.octave & 0xff); }

class SiftSystem : public FeatureSystem {
 public:
  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override;
  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override;
  void detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) override;
};

}  // namespace

std::unique_ptr<FeatureSystem> createSiftSystem() { return std::make_unique<SiftSystem>(); }

void SiftSystem::detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) {
  keypoints.clear();
  if (image.empty()) return;
  cv::Ptr<cv::SIFT> detector = createSift();
  {
    const std::lock_guard<std::mutex> oneScaleSpace(scaleSpaceGate);
    detector->detect(image, keypoints, cv::noArray());
  }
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
  const std::lock_guard<std::mutex> oneScaleSpace(scaleSpaceGate);
  extractor->compute(image, keypoints, descriptors);
}

void SiftSystem::detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) {
  if (image.cols < minDescribableSide || image.rows < minDescribableSide) {
    FeatureSystem::detectAndDescribe(image, keypoints, descriptors);
    return;
  }
  std::vector<cv::KeyPoint> found;
  cv::Mat rows;
  {
    const std::lock_guard<std::mutex> oneScaleSpace(scaleSpaceGate);
    createSift()->detectAndCompute(image, cv::noArray(), found, rows);
  }

  const BorderPredicate nearBorder(image);
  keypoints.clear();
  std::vector<int> kept;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (nearBorder(found[i])) continue;
    kept.push_back(static_cast<int>(i));
    keypoints.push_back(found[i]);
  }
  const bool sameScaleSpace =
      std::any_of(keypoints.begin(), keypoints.end(), [](const cv::KeyPoint& k) { return octaveOf(k) == -1; });
  if (!sameScaleSpace) {
    computeDescriptors(image, keypoints, descriptors);
    return;
  }
  descriptors.create(static_cast<int>(kept.size()), rows.cols, rows.type());
  for (std::size_t i = 0; i < kept.size(); ++i) rows.row(kept[i]).copyTo(descriptors.row(static_cast<int>(i)));
}
