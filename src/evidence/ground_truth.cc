/*
 * Loads known homographies between the images of each landmark and answers which homography maps
 * one image onto another. readGroundTruth takes the image pair from each file's name, reads the
 * matrix and adds it to the landmark's graph, where images are nodes and each homography is an
 * edge in both directions. Lookups then search that graph and multiply the matrices along the
 * path. Nothing is cached, so each lookup searches anew.
 */
#include "evidence/ground_truth.h"

#include <algorithm>
#include <filesystem>
#include <queue>
#include <set>

#include "dataset/image_file.h"
#include "evidence/homography_file.h"

namespace fs = std::filesystem;

namespace {

// "H<i>to<j>p": the images img<i> and img<j>.
std::optional<std::pair<std::string, std::string>> sequencePair(const std::string& stem) {
  const auto isDigits = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The length check only rules out the shortest stems; the digit checks do the rest. "Hto1p" has
  // five characters but no digits before "to" and is refused.
  if (stem.size() < 5 || stem.front() != 'H' || stem.back() != 'p') return std::nullopt;
  const std::string numbers = stem.substr(1, stem.size() - 2);
  const std::size_t to = numbers.find("to");
  if (to == std::string::npos) return std::nullopt;
  const std::string from = numbers.substr(0, to);
  const std::string onto = numbers.substr(to + 2);
  if (!isDigits(from) || !isDigits(onto)) return std::nullopt;
  // The digits are kept as text, so H01to2p names img01 and not img1.
  return std::make_pair("img" + from, "img" + onto);
}

}  // namespace

void LandmarkGroundTruth::add(const std::string& from, const std::string& to, const cv::Matx33d& homography) {
  steps[from].push_back({to, homography});
  // Inverting needs a matrix that is not singular; readHomographyFile refuses singular ones before
  // they get here.
  steps[to].push_back({from, homography.inv()});
}

std::optional<cv::Matx33d> LandmarkGroundTruth::homography(const std::string& from, const std::string& to) const {
  // Holds even for an image that no given homography mentions.
  if (from == to) return cv::Matx33d::eye();
  // Breadth first from `from`: the first time `to` is reached, the chain is
  // a shortest one. reached maps an image to the homography onto it.
  std::map<std::string, cv::Matx33d> reached{{from, cv::Matx33d::eye()}};
  std::queue<std::string> frontier;
  frontier.push(from);
  while (!frontier.empty()) {
    const std::string image = frontier.front();
    frontier.pop();
    const auto next = steps.find(image);
    if (next == steps.end()) continue;
    for (const Step& step : next->second) {
      // Each edge has its inverse, so without this check the search would run back and forth
      // between two images for ever when no chain exists.
      if (reached.count(step.to)) continue;
      // The matrix on the right acts on a point first, so the new step goes on the left of the
      // chain so far.
      const cv::Matx33d composed = step.homography * reached.at(image);
      if (step.to == to) return composed;
      reached.emplace(step.to, composed);
      frontier.push(step.to);
    }
  }
  return std::nullopt;
}

// An unknown landmark and a pair that no chain connects both give nothing.
std::optional<cv::Matx33d> groundTruthHomography(const GroundTruth& truth, const std::string& landmark,
                                                 const std::string& from, const std::string& to) {
  const auto found = truth.find(landmark);
  if (found == truth.end()) return std::nullopt;
  return found->second.homography(from, to);
}

std::optional<std::pair<std::string, std::string>> pairOfHomographyFile(
    const std::string& stem, const std::vector<std::string>& imageNames) {
  if (auto pair = sequencePair(stem)) return pair;
  const std::string prefix = "H_";
  if (stem.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string names = stem.substr(prefix.size());

  // Every split at an underscore with a name on both sides; when several
  // remain, those naming two images of the landmark.
  std::vector<std::pair<std::string, std::string>> splits;
  // "graf_1_graf_2" splits into graf and 1_graf_2, graf_1 and graf_2, or graf_1_graf and 2. If the
  // landmark's images are graf_1 and graf_2, only the second split remains.
  for (std::size_t at = names.find('_'); at != std::string::npos; at = names.find('_', at + 1)) {
    if (at > 0 && at + 1 < names.size()) splits.emplace_back(names.substr(0, at), names.substr(at + 1));
  }
  // A single split is taken without a look at imageNames. With several, none may remain after the
  // filter, and the check for an empty list below then throws.
  if (splits.size() > 1) {
    const std::set<std::string> known(imageNames.begin(), imageNames.end());
    std::vector<std::pair<std::string, std::string>> ofImages;
    for (const auto& split : splits) {
      if (known.count(split.first) && known.count(split.second)) ofImages.push_back(split);
    }
    splits = ofImages;
  }
  if (splits.empty()) throw GroundTruthError("named H_<a>_<b> but holds no two image names");
  if (splits.size() > 1) {
    throw GroundTruthError("named H_<a>_<b> but could name " + splits[0].first + " and " + splits[0].second +
                           " or " + splits[1].first + " and " + splits[1].second);
  }
  return splits.front();
}

GroundTruth readGroundTruth(const std::string& folder, const LandmarkMap& imageFiles) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw GroundTruthError(folder + ": no such folder");
  GroundTruth groundTruth;
  for (const auto& [landmark, paths] : imageFiles) {
    const fs::path landmarkFolder = fs::path(folder) / landmark;
    // A landmark without a subfolder is passed over; only a missing top folder is an error.
    if (!fs::is_directory(landmarkFolder, error)) continue;

    std::vector<fs::path> files;
    try {
      for (const auto& entry : fs::directory_iterator(landmarkFolder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } catch (const fs::filesystem_error& failure) {
      throw GroundTruthError(landmarkFolder.string() + ": cannot be listed (" + failure.code().message() + ")");
    }
    // Directory order is unspecified; sorting makes the file reported first, or as the second of
    // its pair, the same on each run.
    std::sort(files.begin(), files.end());

    const std::vector<std::string> imageNames = imageNamesFromPaths(paths);
    std::map<std::pair<std::string, std::string>, fs::path> fileOfPair;
    LandmarkGroundTruth landmarkTruth;
    for (const fs::path& file : files) {
      std::optional<std::pair<std::string, std::string>> pair;
      try {
        pair = pairOfHomographyFile(homographyFileStem(file.filename().string()), imageNames);
      } catch (const GroundTruthError& failure) {
        throw GroundTruthError(file.string() + ": " + failure.what());
      }
      // Skipped before reading, so files not named like a homography are never parsed.
      if (!pair) continue;
      // emplace keeps the first file, so earlier can name it in the message. H1to2p and
      // H_img1_img2 clash here, as both stand for img1 to img2. The key is ordered: a file for
      // img2 to img1 is a different pair and is accepted.
      const auto [earlier, isNew] = fileOfPair.emplace(*pair, file);
      if (!isNew) {
        throw GroundTruthError(file.string() + ": a second homography from " + pair->first + " to " +
                               pair->second + ", after " + earlier->second.string());
      }
      landmarkTruth.add(pair->first, pair->second, readHomographyFile(file.string()));
    }
    // A subfolder without homography files leaves its landmark absent from the result, the same as
    // no subfolder.
    if (!fileOfPair.empty()) groundTruth.emplace(landmark, std::move(landmarkTruth));
  }
  return groundTruth;
}
