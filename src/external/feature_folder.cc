/*
 * Reads each image's features from a file of its own through OpenCV's FileStorage, turning
 * failures into errors that name that file.
 */
#include "external/feature_folder.h"

#include <filesystem>

std::string FeatureFolder::placeOf(const DataSetImage& image) const {
  return (std::filesystem::path(folder) / image.landmark / (image.name + extension)).string();
}

bool FeatureFolder::holds(const DataSetImage& image) const {
  std::error_code error;
  // The error_code overload gives false, not an exception, for a path that cannot be examined.
  return std::filesystem::is_regular_file(placeOf(image), error);
}

ImageFeatures FeatureFolder::read(const DataSetImage& image) const {
  const std::string place = placeOf(image);
  if (!holds(image)) throw ExternalInputError(place + ": no such file");
  ImageFeatures features;
  try {
    cv::FileStorage storage(place, cv::FileStorage::READ);
    if (!storage.isOpened()) throw ExternalInputError(place + ": not a readable FileStorage file");
    // Without this test a missing node would read as an empty list and pass for an image without
    // keypoints.
    if (storage["keypoints"].isNone()) throw ExternalInputError(place + ": no keypoints");
    cv::read(storage["keypoints"], features.keypoints);
    // A missing node leaves the matrix empty, which checkFeatureForm accepts.
    storage["descriptors"] >> features.descriptors;
  } catch (const cv::Exception& error) {
    throw ExternalInputError(place + ": not a readable FileStorage file (" + error.err + ")");
  }
  checkFeatureForm(features, place);
  return features;
}
