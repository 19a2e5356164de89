#pragma once

#include <string>

#include "external/external_features.h"

// A folder of features as matchjudge-features writes them, one OpenCV
// FileStorage file per image: FOLDER/<landmark>/<image>.yml.gz, <image>
// being the image's file name without its extension (its name in the
// landmark file), with the nodes "keypoints" (a cv::KeyPoint list) and
// "descriptors" (one row per keypoint, float or uint8; may be empty).
class FeatureFolder : public FeatureSource {
 public:
  explicit FeatureFolder(std::string folder) : folder(std::move(folder)) {}

  std::string placeOf(const DataSetImage& image) const override;
  bool holds(const DataSetImage& image) const override;
  ImageFeatures read(const DataSetImage& image) const override;

  static constexpr const char* extension = ".yml.gz";

 private:
  std::string folder;
};
