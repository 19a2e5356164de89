/*
 * Takes an image through grey conversion, one integral image, keypoints, orientation and
 * descriptors, in that order, since the later steps read what the earlier ones left. Keypoints are
 * either searched for or taken from the caller, and removals happen before the descriptors are
 * allocated, so the matrix gets one row per keypoint left. compute is detectAndCompute with the
 * search left out.
 */
#include "features/surf/surf.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "features/surf/box_filters.h"
#include "features/surf/descriptor.h"
#include "features/surf/orientation.h"

namespace {

// The angle of every upright keypoint: the descriptor window is not turned.
constexpr float kUprightAngle = 0.0f;

// A one-channel image comes back as a header on the same pixels, without a copy; colour is read in
// OpenCV's BGR order.
cv::Mat toGrey(const cv::Mat& image) {
  CV_Assert(image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3 || image.channels() == 4));
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, image.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
  return grey;
}

void removeMaskedOut(const cv::Mat& mask, std::vector<cv::KeyPoint>& keypoints) {
  CV_Assert(mask.type() == CV_8UC1);
  keypoints.erase(std::remove_if(keypoints.begin(), keypoints.end(),
                                 [&](const cv::KeyPoint& k) {
                                   // Rounding can step past the last pixel, so the result is
                                   // clamped: in a mask 100 wide, x = 99.6 rounds to 100 and reads
                                   // column 99.
                                   const int x = std::min(std::max(cvRound(k.pt.x), 0), mask.cols - 1);
                                   const int y = std::min(std::max(cvRound(k.pt.y), 0), mask.rows - 1);
                                   return mask.at<uint8_t>(y, x) == 0;
                                 }),
                  keypoints.end());
}

// A keypoint can be described when its centre lies in the image and it has a
// scale.
bool isDescribable(const cv::KeyPoint& k, const cv::Size& size) {
  // NaN would fail the comparisons anyway, but an infinite size would pass size > 0. The limit is
  // the last pixel's centre: in an image 100 wide, x = 99 passes and 99.5 does not.
  return std::isfinite(k.pt.x) && std::isfinite(k.pt.y) && std::isfinite(k.size) && k.size > 0 && k.pt.x >= 0 &&
         k.pt.y >= 0 && k.pt.x <= size.width - 1 && k.pt.y <= size.height - 1;
}

}  // namespace

cv::Ptr<SurfFeature2D> SurfFeature2D::create(const SurfSettings& settings) {
  return cv::makePtr<SurfFeature2D>(settings);
}

SurfFeature2D::SurfFeature2D(const SurfSettings& settings) : settings_(settings) {
  CV_Assert(settings.detector.nOctaves >= 1 && settings.detector.nOctaveLayers >= 1);
}

void SurfFeature2D::compute(cv::InputArray image, std::vector<cv::KeyPoint>& keypoints,
                            cv::OutputArray descriptors) {
  detectAndCompute(image, cv::noArray(), keypoints, descriptors, true);
}

int SurfFeature2D::descriptorSize() const {
  return settings_.extended ? kSurfExtendedDescriptorSize : kSurfDescriptorSize;
}

void SurfFeature2D::detectAndCompute(cv::InputArray image, cv::InputArray mask,
                                     std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors,
                                     bool useProvidedKeypoints) {
  const cv::Mat input = image.getMat();
  if (input.empty()) {
    // Emptied to agree with the matrix of 0 rows made at the end.
    keypoints.clear();
  } else {
    const cv::Mat grey = toGrey(input);
    const SurfIntegralImage integral(grey);
    if (useProvidedKeypoints) {
      keypoints.erase(std::remove_if(keypoints.begin(), keypoints.end(),
                                     [&](const cv::KeyPoint& k) { return !isDescribable(k, input.size()); }),
                      keypoints.end());
    } else {
      keypoints = detectSurfKeypoints(integral, settings_.detector);
      const cv::Mat maskMat = mask.getMat();
      // The mask acts on found keypoints only, before their angles are computed; given keypoints
      // are not tested against it.
      if (!maskMat.empty()) removeMaskedOut(maskMat, keypoints);
    }

    // Orientation: fixed when upright, otherwise kept where already known.
    if (settings_.upright) {
      for (cv::KeyPoint& k : keypoints) k.angle = kUprightAngle;
    } else {
      assignMissingSurfOrientations(integral, keypoints);
    }

    if (descriptors.needed() && !keypoints.empty()) {
      descriptors.create(static_cast<int>(keypoints.size()), descriptorSize(), CV_32F);
      cv::Mat rows = descriptors.getMat();
      computeSurfDescriptors(grey, keypoints, settings_.extended, rows);
      return;
    }
  }
  // Reached with an empty image or no keypoints left: 0 rows, yet with the usual width and type.
  if (descriptors.needed()) descriptors.create(0, descriptorSize(), CV_32F);
}
