/*
 * Copies a picture in colour and paints the seam over the copy.
 */
#include "views/window_picture.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

void copyWithSeam(const cv::Mat& picture, int seamColumn, int weight, cv::Mat& shown) {
  if (picture.channels() == 1) {
    cv::cvtColor(picture, shown, cv::COLOR_GRAY2BGR);
  } else {
    picture.copyTo(shown);
  }
  if (seamColumn <= 0 || seamColumn >= shown.cols) return;
  const int left = std::max(0, seamColumn - weight / 2);
  // The line narrows at the right edge: seam 99, weight 4 and 100 columns paint 97 to 99.
  const int right = std::min(shown.cols, left + weight);
  shown(cv::Rect(left, 0, right - left, shown.rows)).setTo(seamColour);
}
