#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "views/lettering.h"
#include "views/picture_display.h"
#include "views/window_canvas.h"

// The real window, an OpenCV highgui window named "Correspond" whose title
// says more. It opens with the first picture and shows, pixel for pixel, a
// canvas that it composes itself (see WindowCanvas): the picture fitted to
// the screen's work area, the status line and the overlay. It is composed
// anew only when something changed, right before the window waits.
//
// Facts of the Qt backend of OpenCV 4.6 that shape this class:
// - once the window is closed, waitKey(0) never returns, so keys are awaited
//   in short slices and the window's visibility is checked between them;
// - the key wait reports a letter as its lower-case character (Shift+y
//   arrives as y) and other keys by their X11 key symbol;
// - it reports the auto-repeated presses of a held key like real ones; a Qt
//   event filter drops them;
// - the window repaints only while a key wait runs, or when asked to;
// - without any window, waitKey returns at once; creating one needs a
//   display, so nothing opens it before there is a picture.
class HighguiDisplay : public PictureDisplay {
 public:
  HighguiDisplay();
  ~HighguiDisplay() override;

  void show(const cv::Mat& picture, int seamColumn, double scale) override;
  double drawingScale(cv::Size fullSize) override;
  void setTitle(const std::string& title) override;
  void setStatus(const std::string& status) override;
  void setOverlay(const std::string& text) override;
  void setImageNames(const std::string& left, const std::string& right) override;
  int zoom(Zoom step) override;
  void showNow() override;
  int waitForKey() override;
  int discardPendingKeys(std::chrono::milliseconds minimumView, int actingKey) override;

 private:
  // Where the window may put its picture, and its text size.
  struct Room {
    cv::Size forPicture;
    cv::Point origin;
    int textScale = 1;
  };

  void ensureWindow();
  Room room();
  // Shows the canvas again when something on it changed.
  void bringUpToDate();
  bool windowVisible() const;
  int nextKey(int waitMs);

  bool windowCreated = false;
  bool windowShown = false;  // a picture was shown
  bool changed = false;      // since the canvas was last shown
  cv::Size canvasSize;       // as last shown
  std::string title;
  WindowCanvas canvas;
  std::unique_ptr<Lettering> lettering;
  int letteringScale = 0;
};
