#include "views/correspondence_viewer.h"

#include <algorithm>

#include "views/correspondence_pictures.h"
#include "views/window_keys.h"

namespace {

// The status line's names of the views, after their keys.
const char* const pairView = "c: the two images";
const char* const keypointsView = "k: keypoints";
const char* const allMatchesView = "f: all matches";
const char* const filteredView = "d: filtered matches";
const char* const flannView = "m: OpenCV's FLANN matches";
const char* const inliersView = "r: RANSAC inliers blue, outliers orange";

const char* const finishedTitle = "Correspond: the session is finished";

// The picture size of a pair, as composePair makes it.
cv::Size pairSize(const cv::Mat& first, const cv::Mat& second) {
  const cv::Mat left = viewableImage(first);
  const cv::Mat right = viewableImage(second);
  return {left.cols + right.cols, std::max(left.rows, right.rows)};
}

int seamOf(const cv::Mat& first) { return viewableImage(first).cols; }

}  // namespace

int CorrespondenceViewer::markWeight(const cv::Mat& first, const cv::Mat& second) {
  return markWeightFor(display.shrinkFor(pairSize(first, second)));
}

void CorrespondenceViewer::present(const cv::Mat& picture, int seamColumn, const char* view, int drawIntensity) {
  if (newPair) {
    status.zoom = display.zoom(PictureDisplay::Zoom::whole);
    display.setImageNames(status.place.rowImage, status.place.columnImage);
    newPair = false;
  }
  status.busy = false;
  display.show(picture, seamColumn);
  status.view = view;
  status.greyLevel = drawIntensity;
  refreshStatus();
}

void CorrespondenceViewer::showPair(const cv::Mat& first, const cv::Mat& second) {
  present(pairPicture(first, second), seamOf(first), pairView, status.greyLevel);
}

void CorrespondenceViewer::showKeypoints(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                         const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                         int drawIntensity) {
  const int weight = markWeight(first, second);
  present(keypointsPicture(first, keypoints1, second, keypoints2, drawIntensity, weight), seamOf(first),
          keypointsView, drawIntensity);
}

void CorrespondenceViewer::showAllMatches(const cv::Mat& first, const cv::Mat& second,
                                          const std::vector<Match>& matches, int drawIntensity) {
  const int weight = markWeight(first, second);
  present(allMatchesPicture(first, second, matches, drawIntensity, weight), seamOf(first), allMatchesView,
          drawIntensity);
}

void CorrespondenceViewer::showMatchesByFilter(const cv::Mat& first, const cv::Mat& second,
                                               const std::vector<Match>& matches, const std::vector<double>& dispgrad,
                                               double median, double dispGradFactor) {
  const int weight = markWeight(first, second);
  present(matchesByFilterPicture(first, second, matches, dispgrad, median, dispGradFactor, weight), seamOf(first),
          allMatchesView, status.greyLevel);
}

void CorrespondenceViewer::showFilteredMatches(const cv::Mat& first, const cv::Mat& second,
                                               const std::vector<Match>& matches, const std::vector<double>& dispgrad,
                                               double median, double dispGradFactor, int drawIntensity) {
  const int weight = markWeight(first, second);
  present(filteredMatchesPicture(first, second, matches, dispgrad, median, dispGradFactor, drawIntensity, weight),
          seamOf(first), filteredView, drawIntensity);
}

void CorrespondenceViewer::showInliers(const cv::Mat& first, const cv::Mat& second,
                                       const std::vector<Match>& filtered, const std::vector<bool>& inlier) {
  const int weight = markWeight(first, second);
  present(twoColourMatchesPicture(first, second, filtered, inlier, weight), seamOf(first), inliersView,
          status.greyLevel);
}

void CorrespondenceViewer::showFilteredPicture(const cv::Mat& picture, const cv::Mat& first, int drawIntensity) {
  present(picture, seamOf(first), filteredView, drawIntensity);
}

void CorrespondenceViewer::showFlannMatches(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1,
                                            const cv::Mat& second, const std::vector<cv::KeyPoint>& keypoints2,
                                            const std::vector<cv::DMatch>& allMatches) {
  present(flannMatchesPicture(first, keypoints1, second, keypoints2, allMatches), seamOf(first), flannView,
          status.greyLevel);
}

void CorrespondenceViewer::showFlannPicture(const cv::Mat& picture, const cv::Mat& first) {
  present(picture, seamOf(first), flannView, status.greyLevel);
}

void CorrespondenceViewer::enterPair(const PairPlace& place) {
  status.place = place;
  status.busy = true;
  newPair = true;
  refreshStatus();
  display.showNow();
}

void CorrespondenceViewer::toggleHelp() {
  helpShown = !helpShown;
  display.setOverlay(helpShown ? "Keys (any key hides this)\n" + keyHelpColumns() : "");
}

void CorrespondenceViewer::hideHelp() {
  if (helpShown) toggleHelp();
}

void CorrespondenceViewer::zoom(PictureDisplay::Zoom step) {
  status.zoom = display.zoom(step);
  refreshStatus();
}

void CorrespondenceViewer::showFinished(const std::string& resultsFolder) {
  const std::string finished = "The session is finished: every pair is judged.";
  const std::string files = "Its files are in " + resultsFolder;
  const std::string end = "Press any key to end.";
  display.setTitle(finishedTitle);
  display.setStatus(finished + " " + files + ". " + end);
  display.setOverlay(finished + "\n" + files + "\n" + end);
}

void CorrespondenceViewer::refreshStatus() {
  display.setTitle(windowTitle(status));
  display.setStatus(statusLine(status));
}
