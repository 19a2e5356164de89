#pragma once

#include <memory>
#include <optional>

#include <opencv2/core.hpp>

#include "views/lettering.h"

// What OpenCV's window functions do not tell, asked of the Qt toolkit that
// the window runs on (OpenCV's Qt backend). Call these only once the window
// exists: the Qt application is created with it.

// From now on the key events that the keyboard's auto-repeat generates
// never reach the window: a key held down is one key press. Neither do the
// window's own zoom (mouse wheel, context menu, Ctrl shortcuts), which
// would scale the picture that the window composes pixel for pixel.
void keepWindowToItsKeys(const char* windowName);

// The room of the window named windowName on its screen.
struct WindowRoom {
  cv::Rect workArea;  // the screen without its panels and docks
  cv::Size chrome;    // what the window adds around the picture: its frame
};

// Nothing when the window or its screen cannot be found.
std::optional<WindowRoom> windowRoom(const char* windowName);

// Text in the toolkit's own font, pixelSize pixels high.
std::unique_ptr<Lettering> toolkitLettering(int pixelSize);

// Repaints the window and updates its title now, outside a key wait; keys
// pressed meanwhile stay queued for the next one.
void repaintWindowNow();
