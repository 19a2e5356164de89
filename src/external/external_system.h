#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "external/external_features.h"
#include "external/feature_checks.h"
#include "external/hdf5_matches_file.h"
#include "matching/match.h"

// What the command line names for one outside system.
struct ExternalSystemFiles {
  std::string name;
  std::string features;  // an HDF5 features file or a folder of .yml.gz files
  std::string matches;   // an HDF5 matches file; empty when its descriptors are matched
};

// An outside pipeline judged like the built-in ones. Its keypoints and
// descriptors are read from its features source, never detected (they are
// taken as they are: no border filter); its matches are read from its
// matches file when it has one, and otherwise found by descriptor matching
// as for every system. The displacement-gradient filter and everything
// after it are those of every system.
class ExternalSystem {
 public:
  // Opens the files and checks them against the data set, given as its
  // landmarks' images in walk order: every image's features (see
  // checkFeatureSource) and, with a matches file, the matches of every
  // ordered pair of a landmark's readable images (see pairMatches). Throws
  // ExternalInputError at the first fault.
  ExternalSystem(const ExternalSystemFiles& files, const std::vector<std::vector<SizedImage>>& landmarks);

  const std::string& name() const { return given.name; }
  const ExternalSystemFiles& files() const { return given; }
  const FeatureSummary& summary() const { return checked; }
  bool givesMatches() const { return matchesFile != nullptr; }

  // The features of the image the scan found at scanPath; none for an
  // image that is not readable. Throws ExternalInputError when the file
  // can no longer be read.
  ImageFeatures featuresOf(const std::string& scanPath) const;
  // The matches file's matches of the pair, as points of the two keypoint
  // lists (those featuresOf gave). Throws ExternalInputError.
  std::vector<Match> matchesOf(const std::string& rowPath, const std::vector<cv::KeyPoint>& rowKeypoints,
                               const std::string& columnPath, const std::vector<cv::KeyPoint>& columnKeypoints) const;

 private:
  const ExternalSystemFiles given;
  std::unique_ptr<FeatureSource> source;
  std::unique_ptr<MatchesFile> matchesFile;
  std::map<std::string, SizedImage> images;  // by scan path
  FeatureSummary checked;
};
