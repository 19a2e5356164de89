// matchjudge-features SYSTEM IMAGE OUT.yml
//
// Runs one feature system on one image exactly as the evaluation does (grey
// image, detection with the border filter, then description of the list that
// detection left) and writes the keypoints and descriptors with
// cv::FileStorage under the nodes "keypoints" and "descriptors". Standard
// error gets one line "kp N desc RxC detect_ms T1 compute_ms T2"; the border
// filter's lines go to standard output as in the tool.
//
// Exit status: 0 on success, 1 for an unknown system, an unreadable image or
// an output file that cannot be written (nothing is left of it then), 2 for
// a wrong argument count.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "dataset/grey_image.h"
#include "features/feature_system_factory.h"
#include "results/regular_file.h"

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The output file, written beside its place and renamed there once it is
// whole on the disk, so that a full disk or an error on the way leaves no
// partial file.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path(std::move(path)), partialPath(this->path + ".partial") {}
  ~OutputFile() {
    if (fd < 0) return;
    ::close(fd);
    ::unlink(partialPath.c_str());
  }

  bool open(std::string& error) {
    fd = openRegularFile(partialPath, O_WRONLY | O_CREAT | O_TRUNC, error);
    if (fd < 0) error = "cannot write " + path + ": " + error;
    return fd >= 0;
  }

  bool commit(const std::string& text, std::string& error) {
    int failure = writeAllAndSync(fd, text);
    if (failure == 0 && ::rename(partialPath.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
      error = "cannot write " + path + ": " + std::strerror(failure);
      return false;
    }
    ::close(fd);
    fd = -1;
    return true;
  }

 private:
  std::string path;
  std::string partialPath;
  int fd = -1;
};

int fail(const std::string& message) {
  std::cerr << "matchjudge-features: " << message << std::endl;
  return failureStatus;
}

int run(const std::string& systemName, const std::string& imagePath, const std::string& outPath) {
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(featureSystemIndex(systemName));
  if (!system) return fail("unknown system " + systemName + " (HARRIS, KLT, SIFT or SURF)");

  std::string refusal;
  const cv::Mat image = readGreyImage(imagePath, &refusal);
  if (image.empty()) return fail("cannot read an image from " + imagePath + ": " + refusal);

  std::string error;
  OutputFile out(outPath);
  if (!out.open(error)) return fail(error);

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
  if (!out.commit(storage.releaseAndGetString(), error)) return fail(error);

  std::cerr << "kp " << keypoints.size() << " desc " << descriptors.rows << "x" << descriptors.cols
            << " detect_ms " << detectMs << " compute_ms " << computeMs << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: matchjudge-features SYSTEM IMAGE OUT.yml\n"
                 "  SYSTEM is one of HARRIS, KLT, SIFT, SURF" << std::endl;
    return usageStatus;
  }
  try {
    return run(argv[1], argv[2], argv[3]);
  } catch (const cv::Exception& error) {
    // Whatever else OpenCV refuses ends the program with its reason.
    return fail(error.what());
  }
}
