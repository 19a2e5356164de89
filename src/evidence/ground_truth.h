#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "dataset/file_finder.h"
#include "evidence/homography_file.h"

// The ground truth of a data set: for the landmarks that have it, the
// homography that maps the points of one image onto another.
//
// The ground-truth folder holds one subfolder per landmark, named like the
// landmark. Each file in it names the pair whose homography it holds, from
// image a to image b (image names are file names without extension):
//
//   H_<a>_<b>    e.g. H_graf1_graf3, which maps graf1 onto graf3
//   H<i>to<j>p   for images named img<i> and img<j>, e.g. H1to3p
//
// each without extension or with ".txt" (plain text), or with ".xml",
// ".yml", ".yaml" or ".json" (OpenCV FileStorage): H_graf1_graf3.xml.
// Other files are ignored, so the folder may hold a sequence's images too.
//
// A pair without a file of its own follows by inverting and composing those
// given, along the shortest chain of them: with H1to2p and H1to3p, img2 maps
// onto img3 by H1to3p * inverse(H1to2p), through the reference image img1.
// An image maps onto itself by the identity.
class LandmarkGroundTruth {
 public:
  // Adds the homography mapping image from onto image to.
  void add(const std::string& from, const std::string& to, const cv::Matx33d& homography);

  // The homography mapping image from onto image to, when the given ones
  // lead there.
  std::optional<cv::Matx33d> homography(const std::string& from, const std::string& to) const;

 private:
  struct Step {
    std::string to;
    cv::Matx33d homography;
  };
  // Every given homography, and its inverse the other way.
  std::map<std::string, std::vector<Step>> steps;
};

// Landmark name to its ground truth; landmarks without are absent.
using GroundTruth = std::map<std::string, LandmarkGroundTruth>;

// The homography mapping image from of landmark onto image to, when there
// is one.
std::optional<cv::Matx33d> groundTruthHomography(const GroundTruth& truth, const std::string& landmark,
                                                 const std::string& from, const std::string& to);

// The pair (a, b) that a homography file's name without extension stands
// for, or nothing when it is not named like one. Where a or b holds an
// underscore, imageNames (the landmark's) decide where H_<a>_<b> splits.
// Throws GroundTruthError, without the file's name, when a name beginning
// H_ names no pair or stays ambiguous.
std::optional<std::pair<std::string, std::string>> pairOfHomographyFile(
    const std::string& stem, const std::vector<std::string>& imageNames);

// Reads the subfolders of folder named like the landmarks of imageFiles.
// Throws GroundTruthError naming the file at the first that cannot be used
// (unreadable, malformed, singular, or a second file for one pair).
GroundTruth readGroundTruth(const std::string& folder, const LandmarkMap& imageFiles);
