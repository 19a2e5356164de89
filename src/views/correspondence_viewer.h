#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"
#include "views/picture_display.h"
#include "views/window_status.h"

// The five views of an image pair: the first (row) image on the left, the
// second (column) image on the right, marks in the grey level drawIntensity.
// Each show... operation builds its picture from scratch and hands it to the
// display at the size the window shows it, with thin marks drawn at that
// size (see views/shown_marks.h); it also brings the window's title and
// status line up to date.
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
  // 'f' in the colour mode: every match, those that pass the filter in
  // blue and the rejected in orange.
  void showMatchesByFilter(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                           const std::vector<double>& dispgrad, double median, double dispGradFactor);
  // 'd' and the first view of a pair: the matches with
  // median * dispGradFactor > dispgrad[i].
  void showFilteredMatches(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                           const std::vector<double>& dispgrad, double median, double dispGradFactor,
                           int drawIntensity);
  // 'r': the filtered matches as RANSAC judged them, the inliers of the
  // fitted homography in blue and the outliers in orange.
  void showInliers(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& filtered,
                   const std::vector<bool>& inlier);
  // The same view drawn beforehand, at full size: filteredMatchesPicture of
  // the pair whose first image is first, in drawIntensity.
  void showFilteredPicture(const cv::Mat& picture, const cv::Mat& first, int drawIntensity);
  // Whether the views draw the pair at its full size, as the pictures drawn
  // beforehand are: the window shows it neither smaller nor enlarged.
  bool drawsAtFullSize(const cv::Mat& first, const cv::Mat& second);
  // Scales a pair's images ahead, as its views will show them, when the
  // window has shown a pair of that size before (and so knows its scale):
  // scaling a large photograph on the operator's key takes long, and much
  // longer beside work done ahead. Any thread may call it.
  void scaleAhead(const cv::Mat& first, const cv::Mat& second);
  // 'm': OpenCV's own drawing of the matcher's result, in colour.
  void showFlannMatches(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                        const std::vector<cv::KeyPoint>& keypoints2, const std::vector<cv::DMatch>& allMatches);
  // The same view drawn beforehand: flannMatchesPicture of the pair whose
  // first image is first.
  void showFlannPicture(const cv::Mat& picture, const cv::Mat& first);

  // The window goes on to a new pair. While it is being computed (computing
  // set), until its first view is shown, the window says so, and the last
  // action, at once; a pair computed already is shown without that step.
  void enterPair(const PairPlace& place, bool computing);

  // Shows the list of keys over the picture, or hides it again.
  void toggleHelp();
  void hideHelp();
  bool showsHelp() const { return helpShown; }

  // Zooms or pans the picture on screen, and says so in the status line;
  // the view is to be drawn again, for the new scale.
  void zoom(PictureDisplay::Zoom step);
  // Every mark from now on, or again only as many as the window can show
  // apart; the view is to be drawn again.
  void toggleAllMarks();
  // After the last pair: the window says that the session is over and where
  // its files are.
  void showFinished(const std::string& resultsFolder);

  // Puts status into the title and the status line; the show operations
  // do so themselves.
  void refreshStatus();

  // What the title and the status line say. The view and the grey level
  // are set by the show operations.
  WindowStatus status;

 private:
  // The pair at the scale the window shows it (its images scaled, the marks
  // to be scaled likewise), and how many keypoints or matches it can show
  // apart.
  struct Shown {
    double scale;
    cv::Mat first;
    cv::Mat second;
    std::size_t keypointLimit;
    std::size_t matchLimit;
  };
  Shown shown(const cv::Mat& first, const cv::Mat& second);

  // Shows picture, drawn at pair's scale, and names its view and how many
  // of its marks it shows in the status.
  void present(const cv::Mat& picture, const Shown& pair, const char* view, int drawIntensity,
               const std::string& marksShown);
  // Matches in two colours, blue where blue is set.
  void showTwoColours(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                      const std::vector<bool>& blue, const char* view, const char* marks);

  // The images scaled last, the latest first, and what they became: every
  // view of a pair, and every pair of a landmark's photographs, scales the
  // same few images. The source headers share the images' pixels, so that
  // their addresses cannot be reused by others while they are kept.
  struct ScaledImage {
    cv::Mat source;
    double scale = 0;
    cv::Mat image;
  };
  cv::Mat scaledOnce(const cv::Mat& image, double scale);

  PictureDisplay& display;
  std::mutex scaledMutex;  // for scaledImages and scales, which scaleAhead reads from any thread
  std::deque<ScaledImage> scaledImages;
  // The scale at which each size of pair shown so far opened.
  std::map<std::pair<int, int>, double> scales;
  bool helpShown = false;
  bool allMarks = false;  // asked for with 'a' 
  // The next picture is the first of a new pair: it opens whole, with its
  // images' names.
  bool newPair = false;
};
