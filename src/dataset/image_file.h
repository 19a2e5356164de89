#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "features/feature_system.h"

// The file name of path without its folder and without its last extension;
// the whole file name when nothing would be left without the extension.
std::string imageNameFromPath(const std::string& path);

// imageNameFromPath of every path, in order: a landmark's CSV header.
std::vector<std::string> imageNamesFromPaths(const std::vector<std::string>& paths);

// One image of the data set: the grey image as read from disk and, per
// system slot (a session's judged system, by default the feature system
// index), its keypoints and descriptors once computed.
class ImageFile {
 public:
  bool isUnloaded() const { return unloaded; }
  void setNames(const std::string& landmarkName, const std::string& path);
  // Landmark[image], for console lines.
  std::string getDisplayName() const;

  std::string name;
  std::string landmark;
  cv::Mat image;  // 8-bit grey; empty for good when the file is not a readable image
  std::vector<std::vector<cv::KeyPoint>> keypoints = std::vector<std::vector<cv::KeyPoint>>(featureSystemCount);
  std::vector<cv::Mat> descriptors = std::vector<cv::Mat>(featureSystemCount);
  bool unloaded = true;
};

// Names imageFile after path and reads it as grey; returns the warning line
// for standard error when it is not a readable image, else "".
std::string loadImageFile(ImageFile& imageFile, const std::string& landmarkName, const std::string& path);
