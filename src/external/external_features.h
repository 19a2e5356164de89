#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// Features of a pipeline computed outside matchjudge, as the field's
// toolboxes store them, so that any pipeline can be judged beside the four
// built in.

// A features or matches file that cannot be used; the message names the
// file (and the image or pair) and what is wrong.
class ExternalInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One image of the data set, by the names an outside file may know it by.
struct DataSetImage {
  std::string relativePath;  // to the data set folder, '/' between folders: "bridge/a.jpg"
  std::string landmark;      // "bridge"
  std::string name;          // the landmark file's name of it: "a"
  std::string scanPath;      // as the scan of the data set found it: "/data/bridge/a.jpg"
};

// What a features file holds for one image, checked for its form: every
// keypoint and descriptor value finite, one descriptor row per keypoint.
struct ImageFeatures {
  // Pixel centres at integers, x right and y down; response is the score
  // when the file gives one.
  std::vector<cv::KeyPoint> keypoints;
  // One row per keypoint, CV_32F or CV_8U; empty when the file has none.
  cv::Mat descriptors;
  // The size the file says the image has, (width, height), when it says so.
  std::optional<cv::Size> imageSize;
};

// The features of one outside system: an HDF5 features file, or a folder
// of OpenCV FileStorage files.
class FeatureSource {
 public:
  virtual ~FeatureSource() = default;

  // Where image's features are, for messages: "FILE:/bridge/a.jpg" or
  // "FOLDER/bridge/a.yml.gz".
  virtual std::string placeOf(const DataSetImage& image) const = 0;
  virtual bool holds(const DataSetImage& image) const = 0;
  // Throws ExternalInputError naming placeOf(image) when they are missing
  // or not of the form described above.
  virtual ImageFeatures read(const DataSetImage& image) const = 0;
};

// The folder of .yml.gz files at path when it is a folder, else the HDF5
// features file at path. Throws ExternalInputError when path is neither
// (or this build reads no HDF5).
std::unique_ptr<FeatureSource> openFeatureSource(const std::string& path);

// Throws ExternalInputError naming place when a keypoint or a descriptor
// value is not finite, or the descriptors are not one row per keypoint of
// CV_32F or CV_8U.
void checkFeatureForm(const ImageFeatures& features, const std::string& place);
