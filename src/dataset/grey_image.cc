#include "dataset/grey_image.h"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <opencv2/imgcodecs.hpp>

#include "dataset/image_header.h"

namespace {

constexpr const char* unreadable = "not a readable image";

std::atomic<std::uint64_t> maxImagePixels{defaultMaxImagePixels};

std::string tooLarge(const cv::Size2l& size, std::uint64_t limit) {
  std::ostringstream text;
  text << "an image of " << size.width << " x " << size.height << " pixels, above the limit of "
       << static_cast<double>(limit) / pixelsPerMegapixel << " megapixels";
  return text.str();
}

cv::Mat refuse(std::string* refusal, const std::string& reason) {
  if (refusal) *refusal = reason;
  return cv::Mat();
}

}  // namespace

void limitImagePixels(std::uint64_t maxPixels) {
  maxImagePixels = maxPixels;
  // The headers read here are those of PNG and JPEG; for every other format
  // imread checks the size itself, against a setting it reads once, at its
  // first use.
  ::setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(maxPixels).c_str(), 1);
}

cv::Mat readGreyImage(const std::string& path, std::string* refusal) {
  // Only regular files (links followed) are opened: a named pipe or a device
  // in a landmark folder would block the read, and the session with it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return refuse(refusal, unreadable);
  // The header is checked before imread, which would first allocate what
  // it announces: a few hundred kilobytes of PNG can ask for gigabytes.
  const std::uint64_t limit = maxImagePixels;
  if (const std::optional<cv::Size2l> size = imageSizeFromHeader(path)) {
    if (static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) > limit) {
      return refuse(refusal, tooLarge(*size, limit));
    }
  }
  try {
    cv::Mat image = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (image.empty()) return refuse(refusal, unreadable);
    return image;
  } catch (const cv::Exception&) {
    return refuse(refusal, unreadable);
  }
}
