/*
 * Finds the pixel size of each image in the data set, then sorts the names a session judges into
 * built-in feature systems and outside ones opened from their files. The size table that
 * sizedImagesOf builds is what openSessionSystems hands to each outside system it constructs. The
 * result owns the outside systems in one vector while its judged list points at them, so the two
 * have to live together.
 */
#include "evaluation/session_systems.h"

#include <algorithm>
#include <sstream>

#include "dataset/grey_image.h"
#include "dataset/image_file.h"
#include "dataset/image_header.h"
#include "evaluation/session_replay.h"

std::vector<std::vector<SizedImage>> sizedImagesOf(const LandmarkMap& imageFiles, const std::string& folder) {
  const JournalListing relative = listingOf(imageFiles, folder);
  std::vector<std::vector<SizedImage>> landmarks;
  for (const auto& [landmark, paths] : imageFiles) {
    std::vector<SizedImage>& images = landmarks.emplace_back();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SizedImage image{{relative.at(landmark)[i], landmark, imageNameFromPath(paths[i]), paths[i]}, std::nullopt};
      // The header spares a full decode, which is tried only when the header gives no size. An
      // image that neither can read keeps nullopt but still gets its entry, so places in images
      // match places in paths.
      if (const std::optional<cv::Size2l> header = imageSizeFromHeader(paths[i])) {
        image.size = cv::Size(static_cast<int>(header->width), static_cast<int>(header->height));
      } else if (const cv::Mat grey = readGreyImage(paths[i]); !grey.empty()) {
        image.size = grey.size();
      }
      images.push_back(image);
    }
  }
  return landmarks;
}

SessionSystems openSessionSystems(const std::vector<std::string>& names,
                                  const std::vector<ExternalSystemFiles>& externals,
                                  const std::vector<std::vector<SizedImage>>& images) {
  // Runs before the loop that opens files, so a surplus external ends the call with nothing
  // opened.
  for (const ExternalSystemFiles& files : externals) {
    if (std::find(names.begin(), names.end(), files.name) == names.end()) {
      throw ExternalInputError("the session does not judge " + files.name + ", whose --features were given");
    }
  }
  SessionSystems systems;
  for (const std::string& name : names) {
    // A negative index means that the name is not built in and must be found among externals.
    if (const int index = featureSystemIndex(name); index >= 0) {
      systems.judged.push_back({name, index});
      continue;
    }
    const auto files = std::find_if(externals.begin(), externals.end(),
                                    [&](const ExternalSystemFiles& given) { return given.name == name; });
    if (files == externals.end()) {
      throw ExternalInputError("the session judges the outside system " + name + ": give --features " + name +
                               "=FILE (and its --matches, if it had them)");
    }
    systems.opened.push_back(std::make_unique<ExternalSystem>(*files, images));
    // The pointer is to the heap object, not to the vector's slot, so it stays valid when opened
    // grows.
    systems.judged.push_back({name, -1, systems.opened.back().get()});
  }
  return systems;
}

std::string describeExternalSystem(const ExternalSystem& system) {
  const FeatureSummary& summary = system.summary();
  const ExternalSystemFiles& files = system.files();
  std::ostringstream line;
  line << "Outside system " << system.name() << ": " << summary.keypoints << " keypoints of " << summary.images
       << " images from " << files.features;
  if (system.givesMatches()) {
    line << ", matches from " << files.matches;
  } else if (summary.descriptorType == CV_8U) {
    line << ", " << summary.descriptorLength << "-byte descriptors matched by Hamming distance";
  } else {
    line << ", " << summary.descriptorLength << "-float descriptors matched by FLANN kd-tree";
  }
  return line.str();
}
