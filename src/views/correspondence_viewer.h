#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"
#include "views/picture_display.h"

// The five views of an image pair: the first (row) image on the left, the
// second (column) image on the right, marks in the grey level drawIntensity.
// Each show... operation builds its picture from scratch and hands it to the
// display; nothing is kept between calls.
class CorrespondenceViewer {
 public:
  explicit CorrespondenceViewer(PictureDisplay& display) : display(display) {}

  // 'c': the two images alone.
  void showPair(const cv::Mat& first, const cv::Mat& second);
  // 'k': a circle on every keypoint of both images.
  void showKeypoints(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                     const std::vector<cv::KeyPoint>& keypoints2, int drawIntensity);
  // 'f': every match.
  void showAllMatches(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                      int drawIntensity);
  // 'd' and the first view of a pair: the matches with
  // median * dispGradFactor > dispgrad[i].
  void showFilteredMatches(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                           const std::vector<double>& dispgrad, double median, double dispGradFactor,
                           int drawIntensity);
  // 'm': OpenCV's own drawing of the matcher's result, in colour.
  void showFlannMatches(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                        const std::vector<cv::KeyPoint>& keypoints2, const std::vector<cv::DMatch>& allMatches);

  void showInWindow(const cv::Mat& picture) { display.show(picture); }

 private:
  PictureDisplay& display;
};
