#pragma once

#include <optional>

#include <opencv2/core.hpp>

// What OpenCV's window functions do not tell, asked of the Qt toolkit that
// the window runs on (OpenCV's Qt backend). Call these only once the window
// exists: the Qt application is created with it.

// From now on the key events that the keyboard's auto-repeat generates
// never reach the window: a key held down is one key press.
void dropAutoRepeatedKeys();

// The room of the window named windowName on its screen.
struct WindowRoom {
  cv::Rect workArea;  // the screen without its panels and docks
  cv::Size chrome;    // what the window adds around the picture: tool bar, status bar, frame
  int fullWidth = 0;  // wide enough for the whole tool bar and a long status line
};

// Nothing when the window or its screen cannot be found.
std::optional<WindowRoom> windowRoom(const char* windowName);

// Repaints the window's picture delayMs from now, while a key wait runs:
// OpenCV's overlay text shows, and goes, only with a repaint.
void repaintWindow(const char* windowName, int delayMs);
