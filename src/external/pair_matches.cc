/*
 * Turns the index list stored for an image pair into keypoint matches in (row, column) terms. The
 * direction row to column is looked up first, and the opposite one only when that group is absent.
 * Either list is checked against both keypoint counts before its indices are used, so the matches
 * returned lie in range.
 */
#include <algorithm>

#include "external/hdf5_matches_file.h"

std::string MatchesFile::pairName(const std::string& image0, const std::string& image1) {
  std::string name0 = image0, name1 = image1;
  // The slash added below must stay the only one, since HDF5 takes a slash as a step into a nested
  // group.
  std::replace(name0.begin(), name0.end(), '/', '-');
  std::replace(name1.begin(), name1.end(), '/', '-');
  return name0 + "/" + name1;
}

namespace {

// Throws unless matches0 of image0 (count0 keypoints) indexes image1's.
void checkMatches0(const std::vector<int>& matches0, int count0, int count1, const std::string& place) {
  if (static_cast<int>(matches0.size()) != count0) {
    throw ExternalInputError(place + "/matches0: " + std::to_string(matches0.size()) + " entries for " +
                             std::to_string(count0) + " keypoints of image 0");
  }
  for (std::size_t i = 0; i < matches0.size(); ++i) {
    if (matches0[i] < -1 || matches0[i] >= count1) {
      throw ExternalInputError(place + "/matches0: entry " + std::to_string(i) + " is " +
                               std::to_string(matches0[i]) + ", but image 1 has " + std::to_string(count1) +
                               " keypoints (-1 for none)");
    }
  }
}

}  // namespace

std::vector<KeypointMatch> pairMatches(const MatchesFile& file, const DataSetImage& row, int rowCount,
                                       const DataSetImage& column, int columnCount) {
  std::vector<KeypointMatch> found;
  // A direct group settles the pair even if all its entries are -1: the result is then empty and
  // the reverse is not consulted.
  if (const std::optional<std::vector<int>> direct = file.matches0(row.relativePath, column.relativePath)) {
    checkMatches0(*direct, rowCount, columnCount,
                  file.path() + ":/" + MatchesFile::pairName(row.relativePath, column.relativePath));
    // i ascends and yields at most one match, so the list is already in order.
    for (std::size_t i = 0; i < direct->size(); ++i) {
      if ((*direct)[i] >= 0) found.push_back({static_cast<int>(i), (*direct)[i]});
    }
    return found;
  }
  const std::optional<std::vector<int>> reverse = file.matches0(column.relativePath, row.relativePath);
  if (!reverse) {
    throw ExternalInputError(file.path() + ": no matches of the pair " + row.relativePath + " and " +
                             column.relativePath + " (neither a group " +
                             MatchesFile::pairName(row.relativePath, column.relativePath) + " nor " +
                             MatchesFile::pairName(column.relativePath, row.relativePath) + ")");
  }
  // Here the column image is image 0, so the two counts change places.
  checkMatches0(*reverse, columnCount, rowCount,
                file.path() + ":/" + MatchesFile::pairName(column.relativePath, row.relativePath));
  for (std::size_t j = 0; j < reverse->size(); ++j) {
    if ((*reverse)[j] >= 0) found.push_back({(*reverse)[j], static_cast<int>(j)});
  }
  // Entries arrive in column order, and several columns may name one row, hence the tie-break. For
  // example {2, -1, 0, 0} gives (2,0), (0,2), (0,3), sorted to (0,2), (0,3), (2,0).
  std::sort(found.begin(), found.end(),
            [](const KeypointMatch& a, const KeypointMatch& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
  return found;
}
