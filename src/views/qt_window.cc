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
class AutoRepeatFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey && static_cast<QKeyEvent*>(event)->isAutoRepeat()) return true;
    return QObject::eventFilter(watched, event);
  }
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
