#include "dataset/grey_image.h"

#include <opencv2/imgcodecs.hpp>

cv::Mat readGreyImage(const std::string& path) {
  try {
    return cv::imread(path, cv::IMREAD_GRAYSCALE);
  } catch (const cv::Exception&) {
    return cv::Mat();
  }
}
