#include "views/highgui_display.h"

#include <algorithm>
#include <cmath>

#include <opencv2/highgui.hpp>

#include "views/correspondence_pictures.h"
#include "views/qt_window.h"
#include "views/window_picture.h"
#include "views/window_status.h"

namespace {

// Short enough that a closed window ends the wait at once, long enough not
// to spin.
constexpr int waitSliceMs = 50;
constexpr int noKey = -1;
constexpr int plainCodeMask = 0xFF;
// A burst of queued keys is drained within a few event rounds.
constexpr int maxDrainRounds = 16;
// A resizable window whose picture keeps its aspect ratio, with tool bar
// (zoom) and status bar.
constexpr int windowFlags = cv::WINDOW_NORMAL | cv::WINDOW_KEEPRATIO | cv::WINDOW_GUI_EXPANDED;
// An overlay is hidden by one that times out at once; the repaint that
// shows it gone comes a little later.
constexpr int hideOverlayMs = 1;
constexpr int repaintAfterHideMs = 20;

}  // namespace

void HighguiDisplay::ensureWindow() {
  if (windowCreated) return;
  cv::namedWindow(windowName, windowFlags);
  windowCreated = true;
  dropAutoRepeatedKeys();
  if (!title.empty()) cv::setWindowTitle(windowName, title);
  if (!status.empty()) cv::displayStatusBar(windowName, status);
}

HighguiDisplay::Fit HighguiDisplay::fitFor(cv::Size pictureSize) {
  ensureWindow();
  Fit fit;
  const std::optional<WindowRoom> room = windowRoom(windowName);
  const cv::Size chrome = room ? room->chrome : cv::Size();
  const cv::Size space = room ? room->workArea.size() - chrome : cv::Size();
  if (!space.empty() && !pictureSize.empty()) {
    fit.shrink = std::min({1.0, static_cast<double>(space.width) / pictureSize.width,
                           static_cast<double>(space.height) / pictureSize.height});
    fit.origin = room->workArea.tl();
  }
  fit.windowSize = cv::Size(static_cast<int>(std::lround(pictureSize.width * fit.shrink)),
                            static_cast<int>(std::lround(pictureSize.height * fit.shrink))) +
                   chrome;
  // A narrow pair gets a window as wide as its bars, as OpenCV's own sizing
  // gives it; the picture keeps its height, so it stays at 1:1, centred.
  if (room) fit.windowSize.width = std::max(fit.windowSize.width, std::min(room->fullWidth, room->workArea.width));
  return fit;
}

double HighguiDisplay::shrinkFor(cv::Size pictureSize) { return fitFor(pictureSize).shrink; }

void HighguiDisplay::show(const cv::Mat& picture, int seamColumn) {
  const Fit fit = fitFor(picture.size());
  if (fit.windowSize != windowSize) {
    cv::resizeWindow(windowName, fit.windowSize);
    if (fit.shrink < 1) cv::moveWindow(windowName, fit.origin.x, fit.origin.y);
    windowSize = fit.windowSize;
  }
  cv::imshow(windowName, withSeam(picture, seamColumn, markWeightFor(fit.shrink)));
  windowShown = true;
}

void HighguiDisplay::setTitle(const std::string& text) {
  title = text;
  if (windowCreated) cv::setWindowTitle(windowName, title);
}

void HighguiDisplay::setStatus(const std::string& text) {
  status = text;
  if (windowCreated) cv::displayStatusBar(windowName, status);
}

void HighguiDisplay::setOverlay(const std::string& text) {
  if (!windowCreated) return;
  if (text.empty()) {
    cv::displayOverlay(windowName, " ", hideOverlayMs);
    repaintWindow(windowName, repaintAfterHideMs);
  } else {
    cv::displayOverlay(windowName, text);
    repaintWindow(windowName, 0);
  }
}

int HighguiDisplay::waitForKey() {
  if (!windowShown) return windowClosed;
  for (;;) {
    const int key = cv::waitKey(waitSliceMs);
    if (key != noKey) return key & plainCodeMask;
    if (!windowVisible()) return windowClosed;
  }
}

void HighguiDisplay::discardPendingKeys(std::chrono::milliseconds minimumView) {
  if (!windowShown) return;
  // The window repaints only while a key wait runs: waiting in slices keeps
  // the pair on screen, and the keys they return are dropped.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + minimumView;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    cv::waitKey(static_cast<int>(std::clamp<long long>(left, 1, waitSliceMs)));
  }
  for (int round = 0; round < maxDrainRounds && cv::waitKey(1) != noKey; ++round) {
  }
}

bool HighguiDisplay::windowVisible() const {
  return cv::getWindowProperty(windowName, cv::WND_PROP_VISIBLE) >= 1;
}
