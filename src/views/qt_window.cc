#include "views/qt_window.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace {

// Filters the whole application, so that no widget of the window sees an
// auto-repeated key.
//
// The X server repeats a held key as a release and a press with the same
// time stamp. Qt marks such a pair as auto-repeated only when it finds the
// press already queued as it handles the release; on a busy machine (one
// core shared with the X server) the press may not have arrived yet, and
// Qt passes both on as real. A press at the very time stamp of the same
// key's release is a repeat all the same: no finger releases and presses a
// key within one millisecond.
class AutoRepeatFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool isPress = event->type() == QEvent::KeyPress;
    if (!isPress && event->type() != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const QKeyEvent* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return true;
    const bool repeat = isPress && !lastWasPress && key->timestamp() == lastTimestamp &&
                        key->nativeScanCode() == lastScanCode;
    lastTimestamp = key->timestamp();
    lastScanCode = key->nativeScanCode();
    lastWasPress = isPress;
    return repeat || QObject::eventFilter(watched, event);
  }

 private:
  // The last key event seen.
  unsigned long lastTimestamp = 0;
  quint32 lastScanCode = 0;
  bool lastWasPress = false;
};

QWidget* topLevelWindow(const char* windowName) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == windowName) return widget;
  }
  return nullptr;
}

cv::Size sizeOf(const QSize& size) { return {size.width(), size.height()}; }

}  // namespace

void dropAutoRepeatedKeys() {
  static AutoRepeatFilter* installed = nullptr;
  if (installed || !qApp) return;
  installed = new AutoRepeatFilter(qApp);
  qApp->installEventFilter(installed);
}

std::optional<WindowRoom> windowRoom(const char* windowName) {
  QWidget* window = topLevelWindow(windowName);
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) return std::nullopt;
  // Around the picture: the tool bar above it, the status bar below and
  // whatever frame the window manager adds. The picture's own area cannot
  // be measured instead, as the window keeps it in the picture's aspect
  // ratio and leaves the rest blank.
  cv::Size chrome = sizeOf(window->frameGeometry().size()) - sizeOf(window->geometry().size());
  int fullWidth = 0;
  for (const QWidget* bar : {static_cast<QWidget*>(window->findChild<QToolBar*>()),
                             static_cast<QWidget*>(window->findChild<QStatusBar*>())}) {
    if (!bar) continue;
    chrome.height += bar->height();
    fullWidth = std::max(fullWidth, bar->sizeHint().width());
  }
  const QRect area = screen->availableGeometry();
  return WindowRoom{cv::Rect(area.x(), area.y(), area.width(), area.height()), chrome, fullWidth + chrome.width};
}

void repaintWindow(const char* windowName, int delayMs) {
  QWidget* window = topLevelWindow(windowName);
  QGraphicsView* view = window ? window->findChild<QGraphicsView*>() : nullptr;
  if (!view) return;
  QWidget* canvas = view->viewport();
  QTimer::singleShot(delayMs, canvas, [canvas] { canvas->update(); });
}
