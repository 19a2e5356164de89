/*
 * Walks the data set's images in order, reads the features of each readable one and throws at the
 * first that does not fit. The checks here compare the features with the image's real size and
 * with those of other images, whose descriptors must agree with the first ones met. The totals and
 * per-image counts gathered on the way are what ExternalSystem later checks matches against.
 */
#include "external/feature_checks.h"

#include <sstream>
#include <string>

namespace {

std::string sizeText(const cv::Size& size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

std::string descriptorText(int length, int type) {
  return std::to_string(length) + (type == CV_8U ? " uint8" : " float");
}

// Pixel centres at integers: the image covers [-0.5, side - 0.5].
bool withinImage(const cv::Point2f& pt, const cv::Size& size) {
  constexpr float halfPixel = 0.5f;
  // For a 640-pixel-wide image x may run from -0.5 to 639.5, both ends included. A NaN fails the
  // comparisons and so counts as outside.
  return pt.x >= -halfPixel && pt.y >= -halfPixel && pt.x <= size.width - halfPixel &&
         pt.y <= size.height - halfPixel;
}

}  // namespace

FeatureSummary checkFeatureSource(const FeatureSource& source, const std::vector<SizedImage>& images,
                                  bool needsDescriptors) {
  FeatureSummary summary;
  std::string firstDescribed;  // the place whose descriptors set length and type
  for (const SizedImage& sized : images) {
    // Pushed before the readability test, so that positions in keypointCounts stay those of images
    // even when one is skipped.
    summary.keypointCounts.push_back(0);
    if (!sized.size) continue;
    const std::string place = source.placeOf(sized.image);
    if (!source.holds(sized.image)) {
      throw ExternalInputError(place + ": missing; every image of the data set needs its features (" +
                               sized.image.relativePath + ")");
    }
    const ImageFeatures features = source.read(sized.image);
    if (features.imageSize && *features.imageSize != *sized.size) {
      throw ExternalInputError(place + ": image_size says " + sizeText(*features.imageSize) + ", but " +
                               sized.image.relativePath + " is " + sizeText(*sized.size) + " pixels");
    }
    for (std::size_t i = 0; i < features.keypoints.size(); ++i) {
      const cv::Point2f& pt = features.keypoints[i].pt;
      if (!withinImage(pt, *sized.size)) {
        std::ostringstream where;
        where << "keypoint " << i << " at (" << pt.x << ", " << pt.y << ")";
        throw ExternalInputError(place + ": " + where.str() + " lies outside the image of " + sizeText(*sized.size) +
                                 " pixels");
      }
    }
    // Unreadable images are not counted, so this can end up smaller than keypointCounts.size().
    ++summary.images;
    summary.keypoints += features.keypoints.size();
    summary.keypointCounts.back() = static_cast<int>(features.keypoints.size());
    // An image without keypoints needs no descriptors, even with needsDescriptors, and sets no
    // length or type for the others.
    if (features.keypoints.empty()) continue;
    const cv::Mat& descriptors = features.descriptors;
    if (descriptors.empty()) {
      if (needsDescriptors) {
        throw ExternalInputError(place + ": keypoints without descriptors, and no matches file to match them by");
      }
      continue;
    }
    // The place doubles as the sign that a reference exists. After a first image with 128 float
    // values, one with 128 uint8 values is refused, and the message names both places.
    if (firstDescribed.empty()) {
      firstDescribed = place;
      summary.descriptorLength = descriptors.cols;
      summary.descriptorType = descriptors.type();
    } else if (descriptors.cols != summary.descriptorLength || descriptors.type() != summary.descriptorType) {
      throw ExternalInputError(place + ": descriptors of " + descriptorText(descriptors.cols, descriptors.type()) +
                               " values, but those of " + firstDescribed + " have " +
                               descriptorText(summary.descriptorLength, summary.descriptorType));
    }
  }
  return summary;
}
