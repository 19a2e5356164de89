#pragma once

#include <memory>
#include <string>

#include "external/external_features.h"

// HDF5 features files in the layout of the hierarchical-localisation
// toolbox: one group per image, named by the image's path relative to the
// data set folder (nested groups, as h5py makes them for "bridge/a.jpg"),
// holding
//
//   keypoints    N x 2, float (x right, y down, pixel centres at integers)
//   descriptors  D x N, float or uint8, one column per keypoint (optional)
//   scores       N, float (optional)
//   image_size   2: width, height (optional)
//
// For example bridge/a.jpg with 3 keypoints of 128-float descriptors:
// /bridge/a.jpg/keypoints (3, 2), /bridge/a.jpg/descriptors (128, 3).
// Other numeric types are converted as they are read (float16 and float64
// arrays, integer keypoints); descriptors of a float type become CV_32F,
// of uint8 CV_8U, any other type is refused.

// The features file at path; throws ExternalInputError when it cannot be
// opened as HDF5, or this build has no HDF5.
std::unique_ptr<FeatureSource> openHdf5FeaturesFile(const std::string& path);

// Writes a features file in that layout, image by image, to a copy beside
// path that commit syncs and renames over path; without commit nothing is
// left at path.
class Hdf5FeaturesWriter {
 public:
  // Throws ExternalInputError naming path when the copy cannot be created.
  explicit Hdf5FeaturesWriter(const std::string& path);
  ~Hdf5FeaturesWriter();
  Hdf5FeaturesWriter(const Hdf5FeaturesWriter&) = delete;
  Hdf5FeaturesWriter& operator=(const Hdf5FeaturesWriter&) = delete;

  // The image's group: keypoints, descriptors (when there are rows), scores
  // (the keypoints' responses) and image_size. Throws ExternalInputError
  // when it cannot be written.
  void add(const std::string& relativePath, const ImageFeatures& features);
  // Puts the file at path, whole; throws ExternalInputError when it cannot.
  void commit();

 private:
  struct File;
  std::string path;
  std::unique_ptr<File> file;
};
