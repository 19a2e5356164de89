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

  virtual ~PictureDisplay() = default;

  // Replaces the picture in the window (creating the window the first
  // time). The second image of the pair starts at seamColumn, where the
  // window marks the seam between the two.
  virtual void show(const cv::Mat& picture, int seamColumn) = 0;

  // How much the window shrinks a picture of this size so that all of it
  // fits the screen: 1 when it fits, or when the screen is unknown.
  virtual double shrinkFor(cv::Size pictureSize) = 0;

  // The window's title, and the status line under its picture.
  virtual void setTitle(const std::string& title) = 0;
  virtual void setStatus(const std::string& status) = 0;
  // Text shown over the picture until it is replaced; empty for none.
  virtual void setOverlay(const std::string& text) = 0;

  // Blocks until a key is pressed in the window and returns its plain
  // character code, or windowClosed. A held key is one press.
  virtual int waitForKey() = 0;

  // Keeps the window on screen for minimumView, then forgets every key
  // pressed before now, so that no key can judge a pair that was still
  // being computed or was shown only for a moment.
  virtual void discardPendingKeys(std::chrono::milliseconds minimumView) = 0;
};
