#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "views/picture_display.h"

// The real window, an OpenCV highgui window named "Correspond" whose title
// says more. It opens with the first picture, at the picture's size; a
// picture larger than the screen's work area is shown shrunk to fit (the
// tool bar's zoom still reaches every pixel), with a seam line between the
// two images of the pair.
//
// Facts of the Qt backend of OpenCV 4.6 that shape this class:
// - once the window is closed, waitKey(0) never returns, so keys are awaited
//   in short slices and the window's visibility is checked between them;
// - waitKey keeps only the low byte of a key, and Shift+y arrives as y:
//   upper case cannot be told from lower case here;
// - waitKey reports the auto-repeated presses of a held key like real ones;
//   a Qt event filter drops them;
// - without any window, waitKey returns at once; creating one needs a
//   display, so nothing opens it before there is a picture.
class HighguiDisplay : public PictureDisplay {
 public:
  void show(const cv::Mat& picture, int seamColumn) override;
  double shrinkFor(cv::Size pictureSize) override;
  void setTitle(const std::string& title) override;
  void setStatus(const std::string& status) override;
  void setOverlay(const std::string& text) override;
  int waitForKey() override;
  void discardPendingKeys(std::chrono::milliseconds minimumView) override;

 private:
  // How a picture of some size is shown: shrunk by shrink in a window of
  // windowSize, at origin when it was shrunk.
  struct Fit {
    double shrink = 1;
    cv::Size windowSize;
    cv::Point origin;
  };

  void ensureWindow();
  Fit fitFor(cv::Size pictureSize);
  bool windowVisible() const;

  bool windowCreated = false;
  bool windowShown = false;  // a picture was shown
  cv::Size windowSize;       // as last set, empty before
  std::string title;
  std::string status;
};
