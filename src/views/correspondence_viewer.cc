#include "views/correspondence_viewer.h"

#include "views/correspondence_pictures.h"

void CorrespondenceViewer::showPair(const cv::Mat& first, const cv::Mat& second) {
  showInWindow(pairPicture(first, second));
}

void CorrespondenceViewer::showKeypoints(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                         const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                         int drawIntensity) {
  showInWindow(keypointsPicture(first, keypoints1, second, keypoints2, drawIntensity));
}

void CorrespondenceViewer::showAllMatches(const cv::Mat& first, const cv::Mat& second,
                                          const std::vector<Match>& matches, int drawIntensity) {
  showInWindow(allMatchesPicture(first, second, matches, drawIntensity));
}

void CorrespondenceViewer::showFilteredMatches(const cv::Mat& first, const cv::Mat& second,
                                               const std::vector<Match>& matches, const std::vector<double>& dispgrad,
                                               double median, double dispGradFactor, int drawIntensity) {
  showInWindow(filteredMatchesPicture(first, second, matches, dispgrad, median, dispGradFactor, drawIntensity));
}

void CorrespondenceViewer::showFlannMatches(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                            const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                            const std::vector<cv::DMatch>& allMatches) {
  showInWindow(flannMatchesPicture(first, keypoints1, second, keypoints2, allMatches));
}
