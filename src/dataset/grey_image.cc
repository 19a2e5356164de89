#include "dataset/grey_image.h"

#include <filesystem>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

cv::Mat readGreyImage(const std::string& path) {
  // Only regular files (links followed) are opened: a named pipe or a device
  // in a landmark folder would block the read, and the session with it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return cv::Mat();
  try {
    return cv::imread(path, cv::IMREAD_GRAYSCALE);
  } catch (const cv::Exception&) {
    return cv::Mat();
  }
}
