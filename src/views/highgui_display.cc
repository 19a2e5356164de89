#include "views/highgui_display.h"

#include <opencv2/highgui.hpp>

namespace {

// Short enough that a closed window ends the wait at once, long enough not
// to spin.
constexpr int waitSliceMs = 50;
constexpr int noKey = -1;
constexpr int plainCodeMask = 0xFF;
// A burst of queued keys is drained within a few event rounds.
constexpr int maxDrainRounds = 16;

}  // namespace

void HighguiDisplay::show(const cv::Mat& picture) {
  cv::imshow(windowName, picture);
  windowShown = true;
}

int HighguiDisplay::waitForKey() {
  if (!windowShown) return windowClosed;
  for (;;) {
    const int key = cv::waitKey(waitSliceMs);
    if (key != noKey) return key & plainCodeMask;
    if (!windowVisible()) return windowClosed;
  }
}

void HighguiDisplay::discardPendingKeys() {
  if (!windowShown) return;
  for (int round = 0; round < maxDrainRounds && cv::waitKey(1) != noKey; ++round) {
  }
}

bool HighguiDisplay::windowVisible() const {
  return cv::getWindowProperty(windowName, cv::WND_PROP_VISIBLE) >= 1;
}
