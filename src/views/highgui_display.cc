#include "views/highgui_display.h"

#include <algorithm>
#include <cmath>

#include <opencv2/highgui.hpp>

#include "views/qt_window.h"
#include "views/window_keys.h"
#include "views/window_status.h"

namespace {

// Short enough that a closed window ends the wait at once, long enough not
// to spin.
constexpr int waitSliceMs = 50;
constexpr int noCode = -1;
constexpr int plainCodeMask = 0xFF;
// A burst of queued keys is drained within a few event rounds.
constexpr int maxDrainRounds = 16;
// A window as large as its canvas, without the tool bar and status bar of
// OpenCV's own: the canvas carries the status line.
constexpr int windowFlags = cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL;
// Text of 14 pixels on a screen of up to 1080 lines, scaled by whole
// factors on taller (denser) screens.
constexpr int textPixels = 14;
constexpr int screenLinesPerTextScale = 1080;

}  // namespace

HighguiDisplay::HighguiDisplay() = default;
HighguiDisplay::~HighguiDisplay() = default;

void HighguiDisplay::ensureWindow() {
  if (windowCreated) return;
  cv::namedWindow(windowName, windowFlags);
  windowCreated = true;
  keepWindowToItsKeys(windowName);
  if (!title.empty()) cv::setWindowTitle(windowName, title);
}

HighguiDisplay::Room HighguiDisplay::room() {
  ensureWindow();
  Room room;
  const std::optional<WindowRoom> screen = windowRoom(windowName);
  if (!screen) return room;
  room.textScale = std::max(1, static_cast<int>(std::lround(static_cast<double>(screen->workArea.height) /
                                                           screenLinesPerTextScale)));
  if (!lettering || letteringScale != room.textScale) {
    lettering = toolkitLettering(textPixels * room.textScale);
    letteringScale = room.textScale;
  }
  room.forPicture = screen->workArea.size() - screen->chrome -
                    cv::Size(0, reservedStatusHeight(*lettering, room.textScale));
  room.origin = screen->workArea.tl();
  return room;
}

double HighguiDisplay::drawingScale(cv::Size fullSize) {
  const double shown = WindowCanvas::shownScale(fullSize, room().forPicture, canvas.zoom());
  const double area = static_cast<double>(fullSize.area());
  return area > 0 ? std::min(shown, std::max(1.0, std::sqrt(maxDrawnPixels / area))) : shown;
}

void HighguiDisplay::show(const cv::Mat& picture, int seamColumn, double scale) {
  ensureWindow();
  canvas.setPicture(picture, seamColumn, scale);
  changed = true;
  windowShown = true;
}

void HighguiDisplay::setTitle(const std::string& text) {
  title = text;
  if (windowCreated) cv::setWindowTitle(windowName, title);
}

void HighguiDisplay::setStatus(const std::string& text) {
  canvas.setStatus(text);
  changed = true;
}

void HighguiDisplay::setOverlay(const std::string& text) {
  canvas.setOverlay(text);
  changed = true;
}

void HighguiDisplay::setImageNames(const std::string& left, const std::string& right) {
  canvas.setImageNames(left, right);
  changed = true;
}

int HighguiDisplay::zoom(Zoom step) {
  switch (step) {
    case Zoom::in:
      canvas.zoomIn();
      break;
    case Zoom::out:
      canvas.zoomOut();
      break;
    case Zoom::whole:
      canvas.showWholePicture();
      break;
    case Zoom::left:
    case Zoom::right:
    case Zoom::up:
    case Zoom::down:
      canvas.pan(step == Zoom::left ? -1 : step == Zoom::right ? 1 : 0,
                 step == Zoom::up ? -1 : step == Zoom::down ? 1 : 0, room().forPicture);
      break;
  }
  changed = true;
  return canvas.zoom();
}

void HighguiDisplay::bringUpToDate() {
  if (!changed || !windowShown) return;
  changed = false;
  const Room where = room();
  const cv::Mat composed = canvas.render(where.forPicture, *lettering, where.textScale);
  cv::imshow(windowName, composed);
  if (composed.size() != canvasSize) {
    // A window that could reach past the work area's edge starts at its
    // corner.
    const cv::Size area = where.forPicture;
    if (composed.cols * 2 > area.width || composed.rows * 2 > area.height) {
      cv::moveWindow(windowName, where.origin.x, where.origin.y);
    }
    canvasSize = composed.size();
  }
}

void HighguiDisplay::showNow() {
  if (!windowShown) return;
  bringUpToDate();
  repaintWindowNow();
}

int HighguiDisplay::nextKey(int waitMs) {
  const int code = cv::waitKeyEx(waitMs);
  if (code == noCode) return noCode;
  for (const int arrow : {keys::panLeft, keys::panUp, keys::panRight, keys::panDown}) {
    if (code == arrow) return code;
  }
  return code & plainCodeMask;
}

int HighguiDisplay::waitForKey() {
  if (!windowShown) return windowClosed;
  bringUpToDate();
  for (;;) {
    const int key = nextKey(waitSliceMs);
    if (key != noCode) return key;
    if (!windowVisible()) return windowClosed;
  }
}

int HighguiDisplay::discardPendingKeys(std::chrono::milliseconds minimumView, int actingKey) {
  if (!windowShown) return noKey;
  bringUpToDate();
  // The window repaints only while a key wait runs: waiting in slices keeps
  // the pair on screen, and the keys they return are dropped.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + minimumView;
  int kept = noKey;
  for (Clock::time_point now = Clock::now(); now < end && kept == noKey; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    if (nextKey(static_cast<int>(std::clamp<long long>(left, 1, waitSliceMs))) == actingKey) kept = actingKey;
    // A window closed meanwhile is seen by the key wait that follows.
    if (!windowVisible()) break;
  }
  for (int round = 0; round < maxDrainRounds; ++round) {
    const int key = nextKey(1);
    if (key == noCode) break;
    if (key == actingKey && kept == noKey) kept = actingKey;
  }
  return kept;
}

bool HighguiDisplay::windowVisible() const {
  return cv::getWindowProperty(windowName, cv::WND_PROP_VISIBLE) >= 1;
}
