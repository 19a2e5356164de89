/*
 * Picks the reader for a features path and holds the form check that the folder and HDF5 readers
 * both apply to what they have read.
 */
#include <cmath>
#include <filesystem>

#include "external/external_features.h"
#include "external/feature_folder.h"
#include "external/hdf5_features_file.h"

std::unique_ptr<FeatureSource> openFeatureSource(const std::string& path) {
  std::error_code error;
  // A path that does not exist is no directory either, so it goes on to the HDF5 reader, which
  // reports it.
  if (std::filesystem::is_directory(path, error)) return std::make_unique<FeatureFolder>(path);
  return openHdf5FeaturesFile(path);
}

void checkFeatureForm(const ImageFeatures& features, const std::string& place) {
  for (std::size_t i = 0; i < features.keypoints.size(); ++i) {
    const cv::Point2f& pt = features.keypoints[i].pt;
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(features.keypoints[i].response)) {
      throw ExternalInputError(place + ": keypoint " + std::to_string(i) + " is not a finite number");
    }
  }
  const cv::Mat& descriptors = features.descriptors;
  // Whether descriptors are needed at all is decided in checkFeatureSource.
  if (descriptors.empty()) return;
  if (descriptors.type() != CV_32F && descriptors.type() != CV_8U) {
    throw ExternalInputError(place + ": descriptors must be float32 or uint8");
  }
  if (descriptors.rows != static_cast<int>(features.keypoints.size())) {
    throw ExternalInputError(place + ": " + std::to_string(descriptors.rows) + " descriptors for " +
                             std::to_string(features.keypoints.size()) + " keypoints");
  }
  // Bytes cannot be NaN or infinite. For floats one check of the whole matrix settles the good
  // case; the loop below runs only after a failure, to find the keypoint to name.
  if (descriptors.type() == CV_8U || cv::checkRange(descriptors)) return;
  for (int row = 0; row < descriptors.rows; ++row) {
    if (!cv::checkRange(descriptors.row(row))) {
      throw ExternalInputError(place + ": the descriptor of keypoint " + std::to_string(row) +
                               " is not finite (NaN or infinity)");
    }
  }
}
