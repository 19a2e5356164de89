#pragma once

#include <string>

#include "views/picture_display.h"

// The real window, an OpenCV highgui window named "Correspond".
//
// Facts of the Qt backend of OpenCV 4.6 that shape this class:
// - once the window is closed, waitKey(0) never returns, so keys are awaited
//   in short slices and the window's visibility is checked between them;
// - waitKey keeps only the low byte of a key, and Shift+y arrives as y:
//   upper case cannot be told from lower case here;
// - without any window, waitKey returns at once.
class HighguiDisplay : public PictureDisplay {
 public:
  static constexpr const char* windowName = "Correspond";

  void show(const cv::Mat& picture) override;
  int waitForKey() override;
  void discardPendingKeys() override;

 private:
  bool windowVisible() const;

  bool windowShown = false;
};
