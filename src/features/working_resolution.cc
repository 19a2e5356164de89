/*
 * Wraps a FeatureSystem so that it sees a shrunken copy of an image above a pixel limit, while
 * callers keep working in the photograph's coordinates. Each method makes its copy afresh and
 * converts the resulting keypoints back; describing given keypoints first converts them to the
 * copy. Images within the limit go straight to the wrapped system.
 */
#include "features/working_resolution.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

namespace {

// From the copy's pixels to the photograph's, or back.
struct Scaling {
  cv::Point2d factor;  // copy over photograph, per axis

  cv::KeyPoint toPhotograph(cv::KeyPoint keypoint) const {
    // Pixel centres lie at whole numbers, so the half shifts to pixel edges before scaling: at
    // factor 0.5, copy x = 0 becomes 0.5 / 0.5 - 0.5 = 0.5, midway between photograph pixels 0 and
    // 1.
    keypoint.pt.x = static_cast<float>((keypoint.pt.x + 0.5) / factor.x - 0.5);
    keypoint.pt.y = static_cast<float>((keypoint.pt.y + 0.5) / factor.y - 0.5);
    keypoint.size = static_cast<float>(keypoint.size / meanFactor());
    return keypoint;
  }
  cv::KeyPoint toCopy(cv::KeyPoint keypoint) const {
    keypoint.pt.x = static_cast<float>((keypoint.pt.x + 0.5) * factor.x - 0.5);
    keypoint.pt.y = static_cast<float>((keypoint.pt.y + 0.5) * factor.y - 0.5);
    keypoint.size = static_cast<float>(keypoint.size * meanFactor());
    return keypoint;
  }
  // A keypoint has one size, but whole-pixel sides can make the two factors differ slightly.
  double meanFactor() const { return (factor.x + factor.y) / 2; }
};

class WorkingResolutionSystem : public FeatureSystem {
 public:
  WorkingResolutionSystem(std::unique_ptr<FeatureSystem> system, double maxPixels)
      : system(std::move(system)), maxPixels(maxPixels) {}

  void detectKeypoints(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints) override {
    cv::Mat copy;
    const std::optional<Scaling> scaling = scaledCopy(image, copy);
    if (!scaling) return system->detectKeypoints(image, keypoints);
    system->detectKeypoints(copy, keypoints);
    for (cv::KeyPoint& keypoint : keypoints) keypoint = scaling->toPhotograph(keypoint);
  }

  void computeDescriptors(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints,
                          cv::Mat& descriptors) override {
    cv::Mat copy;
    const std::optional<Scaling> scaling = scaledCopy(image, copy);
    if (!scaling) return system->computeDescriptors(image, keypoints, descriptors);
    for (cv::KeyPoint& keypoint : keypoints) keypoint = scaling->toCopy(keypoint);
    system->computeDescriptors(copy, keypoints, descriptors);
    // Runs over the list the wrapped system left, which may be shorter than the one given.
    for (cv::KeyPoint& keypoint : keypoints) keypoint = scaling->toPhotograph(keypoint);
  }

  void detectAndDescribe(const cv::Mat& image, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) override {
    cv::Mat copy;
    const std::optional<Scaling> scaling = scaledCopy(image, copy);
    if (!scaling) return system->detectAndDescribe(image, keypoints, descriptors);
    system->detectAndDescribe(copy, keypoints, descriptors);
    for (cv::KeyPoint& keypoint : keypoints) keypoint = scaling->toPhotograph(keypoint);
  }

 private:
  // The copy of image at the working size and how it maps back; none when
  // image is no larger than that.
  std::optional<Scaling> scaledCopy(const cv::Mat& image, cv::Mat& copy) const {
    const cv::Size size = workingSize(image.size(), maxPixels);
    // workingSize returns its argument unchanged within the limit, so equality means no copy is
    // needed.
    if (image.empty() || size == image.size()) return std::nullopt;
    cv::resize(image, copy, size, 0, 0, cv::INTER_AREA);
    // Taken from the whole-pixel size, since truncation can move each axis's factor away from the
    // common shrink.
    return Scaling{{static_cast<double>(size.width) / image.cols, static_cast<double>(size.height) / image.rows}};
  }

  const std::unique_ptr<FeatureSystem> system;
  const double maxPixels;
};

}  // namespace

cv::Size workingSize(cv::Size size, double maxPixels) {
  // In double, as the product of two large sides can overflow int.
  const double pixels = static_cast<double>(size.width) * size.height;
  if (pixels <= maxPixels) return size;
  // The root spreads the reduction over both sides: 6000 x 4000 with a limit of 6 million gives
  // sqrt(0.25) = 0.5, so 3000 x 2000.
  const double shrink = std::sqrt(maxPixels / pixels);
  // Truncation could bring the short side of a very thin image to 0, hence the minimum of 1.
  return {std::max(1, static_cast<int>(size.width * shrink)), std::max(1, static_cast<int>(size.height * shrink))};
}

std::unique_ptr<FeatureSystem> atWorkingResolution(std::unique_ptr<FeatureSystem> system, double maxPixels) {
  return std::make_unique<WorkingResolutionSystem>(std::move(system), maxPixels);
}
