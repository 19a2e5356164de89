#pragma once

#include <chrono>
#include <string>

#include <opencv2/core.hpp>

// The one window of the tool, behind an interface so that the evaluation
// can be driven by a scripted display in tests.
class PictureDisplay {
 public:
  // What waitForKey returns once the operator has closed the window.
  static constexpr int windowClosed = -1;
  // What discardPendingKeys returns when no key is to act.
  static constexpr int noKey = 0;

  // How the operator moves about a picture larger than what is seen of it.
  enum class Zoom { in, out, whole, left, right, up, down };

  virtual ~PictureDisplay() = default;

  // Replaces the picture in the window (creating the window the first
  // time). The picture is drawn at scale of the pair's full size (1, or
  // less for a pair that the window shows smaller); the second image of the
  // pair starts at seamColumn of it, where the window marks the seam.
  virtual void show(const cv::Mat& picture, int seamColumn, double scale) = 0;

  // The scale to draw a pair's picture of fullSize at: the scale at which
  // the window shows it now, its zoom included, as long as the picture
  // drawn stays within maxDrawnPixels (the window enlarges the rest). 1 when
  // the screen is unknown.
  static constexpr double maxDrawnPixels = 16e6;
  virtual double drawingScale(cv::Size fullSize) = 0;

  // The window's title, and the status line under its picture.
  virtual void setTitle(const std::string& title) = 0;
  virtual void setStatus(const std::string& status) = 0;
  // Text shown over the picture until it is replaced; empty for none.
  virtual void setOverlay(const std::string& text) = 0;
  // The names written on the two halves of the picture.
  virtual void setImageNames(const std::string& left, const std::string& right) = 0;
  // Zooms or pans what is seen of the picture; Zoom::whole shows all of it.
  // Returns the zoom factor now: 1 while all of the picture is seen, 2 for
  // twice the size at which it fits, and so on.
  virtual int zoom(Zoom step) = 0;

  // Brings the window up to date without waiting for a key, for a long
  // computation ahead; keys pressed meanwhile stay pending.
  virtual void showNow() = 0;

  // Blocks until a key is pressed in the window and returns its code (see
  // views/window_keys.h), or windowClosed. A held key is one press.
  virtual int waitForKey() = 0;

  // Keeps the window on screen for minimumView, then forgets every key
  // pressed before now, so that no key can judge a pair that was still
  // being computed or was shown only for a moment. Only actingKey is not
  // forgotten: pressed before or during the minimum view, it ends the wait
  // at once, the keys after it are forgotten, and it is returned; noKey
  // otherwise.
  virtual int discardPendingKeys(std::chrono::milliseconds minimumView, int actingKey) = 0;
};
