#include "views/qt_window.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace {

// Filters the whole application, so that no widget of the window sees an
// auto-repeated key or a request to zoom.
//
// The X server repeats a held key as a release and a press with the same
// time stamp. Qt marks such a pair as auto-repeated only when it finds the
// press already queued as it handles the release; on a busy machine (one
// core shared with the X server) the press may not have arrived yet, and
// Qt passes both on as real. A press at the very time stamp of the same
// key's release is a repeat all the same: no finger releases and presses a
// key within one millisecond.
class WindowInputFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel || event->type() == QEvent::ContextMenu) return true;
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

class ToolkitLettering : public Lettering {
 public:
  explicit ToolkitLettering(int pixelSize) : font(QApplication::font()), metrics(font) {
    font.setPixelSize(pixelSize);
    metrics = QFontMetrics(font);
  }

  int widthOf(const std::string& text) const override {
    return metrics.horizontalAdvance(QString::fromStdString(text));
  }
  int lineHeight() const override { return metrics.lineSpacing(); }

  void write(cv::Mat& canvas, const std::string& text, cv::Point origin, const cv::Scalar& colour) const override {
    QImage image(canvas.data, canvas.cols, canvas.rows, static_cast<int>(canvas.step), QImage::Format_BGR888);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(static_cast<int>(colour[2]), static_cast<int>(colour[1]), static_cast<int>(colour[0])));
    painter.drawText(origin.x, origin.y + metrics.ascent(), QString::fromStdString(text));
  }

 private:
  QFont font;
  QFontMetrics metrics;
};

}  // namespace

void keepWindowToItsKeys(const char* windowName) {
  static WindowInputFilter* installed = nullptr;
  if (!qApp) return;
  if (!installed) {
    installed = new WindowInputFilter(qApp);
    qApp->installEventFilter(installed);
  }
  if (QWidget* window = topLevelWindow(windowName)) {
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) shortcut->setEnabled(false);
  }
}

std::optional<WindowRoom> windowRoom(const char* windowName) {
  QWidget* window = topLevelWindow(windowName);
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) return std::nullopt;
  const cv::Size chrome = sizeOf(window->frameGeometry().size()) - sizeOf(window->geometry().size());
  const QRect area = screen->availableGeometry();
  return WindowRoom{cv::Rect(area.x(), area.y(), area.width(), area.height()), chrome};
}

std::unique_ptr<Lettering> toolkitLettering(int pixelSize) { return std::make_unique<ToolkitLettering>(pixelSize); }

void repaintWindowNow() {
  if (qApp) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
