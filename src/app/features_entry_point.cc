// matchjudge-features SYSTEM IMAGE OUT.yml
// matchjudge-features SYSTEM DATASET --h5 OUT.h5
//
// Runs one feature system on one image exactly as the evaluation does (grey
// image, detection with the border filter, then description of the list that
// detection left) and writes the keypoints and descriptors with
// cv::FileStorage under the nodes "keypoints" and "descriptors" (compressed
// when OUT ends in ".gz", as cv::FileStorage does). OUT is put in place as
// replaceFileDurably says: a named pipe, a device or /dev/stdout is written
// into, a file or a link's target replaced whole; OUT may not be IMAGE. Standard
// error gets one line "kp N desc RxC detect_ms T1 compute_ms T2"; the border
// filter's lines go to standard output as in the tool.
//
// With --h5, runs the system on every image of the data set, as a session
// finds and describes them in one pass, and writes an HDF5 features file in
// the toolbox layout (see external/hdf5_features_file.h): a group per image
// named by its path relative to the data set folder, with keypoints,
// descriptors, scores (the keypoints' responses) and image_size. Files that
// are not readable images are left out, with a warning. Standard error gets
// one line "images N kp K ms T".
//
// Exit status: 0 on success, 1 for an unknown system, an unreadable image or
// an output file that cannot be written (nothing is left of it then), 2 for
// a wrong argument count.

#include "app/features_entry_point.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "dataset/file_finder.h"
#include "dataset/grey_image.h"
#include "evaluation/elapsed_time.h"
#include "evaluation/session_replay.h"
#include "external/hdf5_features_file.h"
#include "features/feature_system_factory.h"
#include "results/durable_file.h"
#include "results/gzip_text.h"

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

int fail(const std::string& message) {
  std::cerr << "matchjudge-features: " << message << std::endl;
  return failureStatus;
}

// Whether the two paths lead to one file.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

const char* const usage =
    "usage: matchjudge-features SYSTEM IMAGE OUT.yml\n"
    "       matchjudge-features SYSTEM DATASET --h5 OUT.h5\n"
    "  SYSTEM is one of HARRIS, KLT, SIFT, SURF";

std::unique_ptr<FeatureSystem> systemNamed(const std::string& systemName) {
  return createFeatureSystem(featureSystemIndex(systemName));
}

std::string unknownSystem(const std::string& systemName) {
  return "unknown system " + systemName + " (HARRIS, KLT, SIFT or SURF)";
}

int exportDataSet(const std::string& systemName, const std::string& dataSet, const std::string& outPath) {
  const std::unique_ptr<FeatureSystem> system = systemNamed(systemName);
  if (!system) return fail(unknownSystem(systemName));
  FileFinder fileFinder;
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(dataSet);
  fileFinder.findImageFiles(imageFiles, folder);
  for (const std::string& warning : fileFinder.warnings) std::cerr << "matchjudge-features: warning: " << warning << std::endl;
  if (imageFiles.empty()) return fail("no images in " + dataSet);

  const auto start = std::chrono::steady_clock::now();
  const JournalListing relative = listingOf(imageFiles, folder);
  std::size_t images = 0, keypoints = 0;
  try {
    Hdf5FeaturesWriter writer(outPath);
    for (const auto& [landmark, paths] : imageFiles) {
      for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string refusal;
        const cv::Mat image = readGreyImage(paths[i], &refusal);
        if (image.empty()) {
          std::cerr << "matchjudge-features: warning: " << refusal << ", left out: " << paths[i] << std::endl;
          continue;
        }
        ImageFeatures features;
        system->detectAndDescribe(image, features.keypoints, features.descriptors);
        features.imageSize = image.size();
        writer.add(relative.at(landmark)[i], features);
        ++images;
        keypoints += features.keypoints.size();
      }
    }
    writer.commit();
  } catch (const ExternalInputError& error) {
    return fail(error.what());
  }
  std::cerr << "images " << images << " kp " << keypoints << " ms " << millisecondsSince(start) << std::endl;
  return 0;
}

int run(const std::string& systemName, const std::string& imagePath, const std::string& outPath) {
  const std::unique_ptr<FeatureSystem> system = systemNamed(systemName);
  if (!system) return fail(unknownSystem(systemName));
  if (sameFile(imagePath, outPath)) {
    return fail("the output " + outPath + " is the image " + imagePath + ", which would be overwritten");
  }

  std::string refusal;
  const cv::Mat image = readGreyImage(imagePath, &refusal);
  if (image.empty()) return fail("cannot read an image from " + imagePath + ": " + refusal);

  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  const auto detectStart = std::chrono::steady_clock::now();
  system->detectKeypoints(image, keypoints);
  const double detectMs = millisecondsSince(detectStart);
  const auto computeStart = std::chrono::steady_clock::now();
  system->computeDescriptors(image, keypoints, descriptors);
  const double computeMs = millisecondsSince(computeStart);

  // In memory; the output's extension chooses the format, as cv::FileStorage
  // does for a file.
  cv::FileStorage storage(outPath, cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
  cv::write(storage, "keypoints", keypoints);
  cv::write(storage, "descriptors", descriptors);
  const std::string text = storage.releaseAndGetString();
  std::string error;
  if (!replaceFileDurably(outPath, namesGzipFile(outPath) ? gzipped(text) : text, error)) return fail(error);

  std::cerr << "kp " << keypoints.size() << " desc " << descriptors.rows << "x" << descriptors.cols
            << " detect_ms " << detectMs << " compute_ms " << computeMs << std::endl;
  return 0;
}

}  // namespace

int runMatchjudgeFeatures(int argc, char** argv) {
  // A reader of OUT or of standard output that goes away is an error to
  // report, not a death without a word.
  std::signal(SIGPIPE, SIG_IGN);
  const bool toHdf5 = argc == 5 && std::string(argv[3]) == "--h5";
  if (argc != 4 && !toHdf5) {
    std::cerr << usage << std::endl;
    return usageStatus;
  }
  try {
    if (toHdf5) return exportDataSet(argv[1], argv[2], argv[4]);
    return run(argv[1], argv[2], argv[3]);
  } catch (const cv::Exception& error) {
    // Whatever else OpenCV refuses ends the program with its reason.
    return fail(error.what());
  }
}
