/*
 * Validates an outside system's files in full on construction, then serves features and matches
 * from them by scan path. The constructor reads every readable image's features first, because
 * checking the matches needs the keypoint counts that this yields.
 */
#include "external/external_system.h"

ExternalSystem::ExternalSystem(const ExternalSystemFiles& files, const std::vector<std::vector<SizedImage>>& landmarks)
    : given(files), source(openFeatureSource(files.features)) {
  if (!files.matches.empty()) matchesFile = std::make_unique<MatchesFile>(files.matches);
  std::vector<SizedImage> all;
  for (const std::vector<SizedImage>& landmark : landmarks) all.insert(all.end(), landmark.begin(), landmark.end());
  // Descriptors are demanded just when there is no matches file, since they are then the sole
  // basis for matching.
  checked = checkFeatureSource(*source, all, !matchesFile);
  for (const SizedImage& image : all) images.emplace(image.image.scanPath, image);
  if (!matchesFile) return;
  std::size_t first = 0;  // of the landmark, in all
  for (const std::vector<SizedImage>& landmark : landmarks) {
    for (std::size_t row = 0; row < landmark.size(); ++row) {
      for (std::size_t column = 0; column < landmark.size(); ++column) {
        if (!landmark[row].size || !landmark[column].size) continue;
        // Called for the exceptions it may throw; the matches are dropped. The counts of all
        // landmarks lie in one list, so with landmarks of 3 and 2 images, row 1 of the second is
        // entry 3 + 1 = 4.
        pairMatches(*matchesFile, landmark[row].image, checked.keypointCounts[first + row], landmark[column].image,
                    checked.keypointCounts[first + column]);
      }
    }
    first += landmark.size();
  }
}

ImageFeatures ExternalSystem::featuresOf(const std::string& scanPath) const {
  // A path that was not among the constructor's landmarks makes at() throw std::out_of_range.
  const SizedImage& image = images.at(scanPath);
  if (!image.size) return {};
  return source->read(image.image);
}

std::vector<Match> ExternalSystem::matchesOf(const std::string& rowPath, const std::vector<cv::KeyPoint>& rowKeypoints,
                                             const std::string& columnPath,
                                             const std::vector<cv::KeyPoint>& columnKeypoints) const {
  const SizedImage& row = images.at(rowPath);
  const SizedImage& column = images.at(columnPath);
  std::vector<Match> matches;
  if (!row.size || !column.size) return matches;
  // Needs a matches file, so callers ask givesMatches() first.
  for (const KeypointMatch& match : pairMatches(*matchesFile, row.image, static_cast<int>(rowKeypoints.size()),
                                                column.image, static_cast<int>(columnKeypoints.size()))) {
    matches.emplace_back(rowKeypoints[match.row].pt, columnKeypoints[match.column].pt);
  }
  return matches;
}
