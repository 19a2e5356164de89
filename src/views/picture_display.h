#pragma once

#include <opencv2/core.hpp>

// The one window of the tool, behind an interface so that the evaluation
// can be driven by a scripted display in tests.
class PictureDisplay {
 public:
  // What waitForKey returns once the operator has closed the window.
  static constexpr int windowClosed = -1;

  virtual ~PictureDisplay() = default;

  // Replaces the picture in the window (creating the window the first time).
  virtual void show(const cv::Mat& picture) = 0;

  // Blocks until a key is pressed in the window and returns its plain
  // character code, or windowClosed.
  virtual int waitForKey() = 0;

  // Forgets keys pressed before now, so that a key typed while a pair was
  // still being computed cannot judge it unseen.
  virtual void discardPendingKeys() = 0;
};
