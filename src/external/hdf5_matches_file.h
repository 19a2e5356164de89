#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "external/external_features.h"

// HDF5 matches files in the layout of the hierarchical-localisation
// toolbox: one group per pair, named NAME0/NAME1 where each name is the
// image's path relative to the data set folder with every '/' replaced by
// '-' ("bridge-a.jpg/bridge-b.jpg"), holding
//
//   matches0          N0 integers: for each keypoint of image 0 the index
//                     of its match among image 1's keypoints, or -1
//   matching_scores0  N0 floats (optional)
class MatchesFile {
 public:
  // Throws ExternalInputError when path cannot be opened as HDF5, or this
  // build has no HDF5.
  explicit MatchesFile(const std::string& path);
  ~MatchesFile();
  MatchesFile(const MatchesFile&) = delete;
  MatchesFile& operator=(const MatchesFile&) = delete;

  const std::string& path() const { return path_; }

  // The group name of the pair (image0, image1), relative paths.
  static std::string pairName(const std::string& image0, const std::string& image1);

  // matches0 of the pair, or none when the file has no group for it.
  // Throws ExternalInputError naming the group when its datasets are not
  // one-dimensional numbers of one length.
  std::optional<std::vector<int>> matches0(const std::string& image0, const std::string& image1) const;

 private:
  struct File;
  std::string path_;
  std::unique_ptr<File> file;
};

// One correspondence between keypoint lists: row image's keypoint `row`
// with column image's keypoint `column`.
struct KeypointMatch {
  int row;
  int column;
  bool operator==(const KeypointMatch& other) const { return row == other.row && column == other.column; }
};

// What the matches file gives for the ordered pair (row, column), whose
// images have rowCount and columnCount keypoints: its own group, or else
// the group of (column, row) inverted, ordered by row then column keypoint.
// Throws ExternalInputError naming the pair when the file has neither, or
// when matches0 has another length than the keypoints of its image 0 or an
// index outside its image 1's keypoints (other than -1).
std::vector<KeypointMatch> pairMatches(const MatchesFile& file, const DataSetImage& row, int rowCount,
                                       const DataSetImage& column, int columnCount);
