/*
 * Composes picture, image names, status lines and overlay into one matrix. The setters and the
 * zoom and pan calls just change state; render derives the layout from it, so a change shows at
 * the next render. Three scales meet here: pictureScale leads from full size to the stored
 * picture, the fit from full size to the screen, and zoomFactor multiplies the fit. The centre is
 * kept in full-size pixels, so it still holds when a picture stored at another scale replaces this
 * one.
 */
#include "views/window_canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "views/status_wrap.h"
#include "views/window_picture.h"

namespace {

// The status line dark on light, the labels and the overlay light on dark:
// each readable whatever the photograph beneath or beside it.
const cv::Scalar statusBackground(235, 235, 235);
const cv::Scalar statusText(0, 0, 0);
const cv::Scalar panelBackground(32, 32, 32);
const cv::Scalar panelText(255, 255, 255);
constexpr int marginPixels = 4;  // at text scale 1

// A newline at the end adds no empty line, so help text that ends in one gets no blank row.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of a panel: a tab ends its first column, which the panel aligns.
struct PanelLine {
  std::string first;
  std::string rest;
};

std::vector<PanelLine> panelLines(const std::vector<std::string>& lines) {
  std::vector<PanelLine> split;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    split.push_back(tab == std::string::npos ? PanelLine{line, ""}
                                             : PanelLine{line.substr(0, tab), line.substr(tab + 1)});
  }
  return split;
}

// Where the second column starts, 0 when no line has one.
int secondColumn(const std::vector<PanelLine>& lines, const Lettering& lettering) {
  int column = 0;
  for (const PanelLine& line : lines) {
    // Lines without a second column are left out, so a long plain line does not push the column to
    // the right.
    if (!line.rest.empty()) column = std::max(column, lettering.widthOf(line.first + "   "));
  }
  return column;
}

cv::Size panelSize(const std::vector<std::string>& text, int margin, const Lettering& lettering) {
  const std::vector<PanelLine> lines = panelLines(text);
  const int column = secondColumn(lines, lettering);
  int width = 0;
  for (const PanelLine& line : lines) {
    width = std::max(width, line.rest.empty() ? lettering.widthOf(line.first) : column + lettering.widthOf(line.rest));
  }
  return {width + 2 * margin, static_cast<int>(lines.size()) * lettering.lineHeight() + 2 * margin};
}

// A block of lines on a filled rectangle, its top-left corner at origin.
void writePanel(cv::Mat& canvas, const std::vector<std::string>& text, cv::Point origin, int margin,
                const Lettering& lettering, const cv::Scalar& background, const cv::Scalar& colour) {
  // The size comes from the same measuring that render uses for its layout, so text and rectangle
  // agree; the fill is clipped to the canvas.
  const cv::Rect panel(origin, panelSize(text, margin, lettering));
  cv::rectangle(canvas, panel & cv::Rect(0, 0, canvas.cols, canvas.rows), background, cv::FILLED);
  const std::vector<PanelLine> lines = panelLines(text);
  const int column = secondColumn(lines, lettering);
  cv::Point at = origin + cv::Point(margin, margin);
  for (const PanelLine& line : lines) {
    lettering.write(canvas, line.first, at, colour);
    if (!line.rest.empty()) lettering.write(canvas, line.rest, at + cv::Point(column, 0), colour);
    at.y += lettering.lineHeight();
  }
}

}  // namespace

int reservedStatusHeight(const Lettering& lettering, int textScale) {
  return reservedStatusLines * lettering.lineHeight() + 2 * marginPixels * textScale;
}

double fittedScale(cv::Size picture, cv::Size room) {
  // An empty picture would divide by zero below.
  if (picture.empty() || room.empty()) return 1;
  const double fit = std::min(static_cast<double>(room.width) / picture.width,
                              static_cast<double>(room.height) / picture.height);
  if (fit < 1) return fit;
  // A 300 x 200 picture in a room of 1600 x 1000 has fit 5; 5 * 0.75 = 3.75 gives a factor of 3. A
  // fit of 2 gives 1.5 and so stays at 1.
  return std::max(1.0, std::floor(fit * comfortableShare));
}

void WindowCanvas::setPicture(const cv::Mat& shown, int seam, double scale) {
  // Assigning a cv::Mat shares its pixels, so later drawing on the caller's matrix would show up
  // here too.
  picture = shown;
  seamColumn = seam;
  pictureScale = scale;
}

cv::Size WindowCanvas::fullSize() const {
  // A picture stored 800 wide at scale 0.5 counts as 1600 wide.
  return {static_cast<int>(std::lround(picture.cols / pictureScale)),
          static_cast<int>(std::lround(picture.rows / pictureScale))};
}

void WindowCanvas::setImageNames(const std::string& left, const std::string& right) {
  leftName = left;
  rightName = right;
}

void WindowCanvas::zoomIn() { zoomFactor = std::min(maxZoom, zoomFactor * 2); }

void WindowCanvas::zoomOut() {
  zoomFactor = std::max(1, zoomFactor / 2);
  // At zoom 1 the place looked at is forgotten, so the next zoom starts from the middle again.
  if (zoomFactor == 1) centre = {-1, -1};
}

void WindowCanvas::showWholePicture() {
  zoomFactor = 1;
  centre = {-1, -1};
}

void WindowCanvas::pan(int dx, int dy, cv::Size room) {
  if (zoomFactor == 1 || picture.empty()) return;
  const double fit = fittedScale(fullSize(), room);
  const cv::Size viewport(static_cast<int>(std::lround(fullSize().width * fit)),
                          static_cast<int>(std::lround(fullSize().height * fit)));
  // The same scale as in render, so the step is measured on the region that is on screen; a
  // different room would give a different region.
  const cv::Rect2d seen = visibleRegion(fit * zoomFactor / pictureScale, viewport);
  // Starts from the clamped region rather than from centre: presses against an edge do not add up,
  // and the first press back moves the view. The result stays at least a quarter of the region
  // from 0, so it cannot be mistaken for the negative mark of an unset centre.
  const cv::Point2d middle(seen.x + seen.width / 2 + dx * seen.width / 4, seen.y + seen.height / 2 + dy * seen.height / 4);
  centre = middle / pictureScale;
}

cv::Rect2d WindowCanvas::visibleRegion(double scale, cv::Size viewport) const {
  const double width = std::min<double>(picture.cols, viewport.width / scale);
  const double height = std::min<double>(picture.rows, viewport.height / scale);
  const cv::Point2d middle =
      centre.x < 0 ? cv::Point2d(picture.cols / 2.0, picture.rows / 2.0) : centre * pictureScale;
  // The width was limited to the picture's above, so the upper bound is not below 0, as std::clamp
  // requires.
  const double x = std::clamp(middle.x - width / 2, 0.0, picture.cols - width);
  const double y = std::clamp(middle.y - height / 2, 0.0, picture.rows - height);
  return {x, y, width, height};
}

const cv::Mat& WindowCanvas::render(cv::Size room, const Lettering& lettering, int textScale) {
  const int margin = marginPixels * textScale;
  const cv::Size full = fullSize();
  const double fit = fittedScale(full, room);
  // Screen pixels per pixel of the picture as stored.
  const double scale = fit * zoomFactor / pictureScale;
  const cv::Size viewport(std::max(1, static_cast<int>(std::lround(full.width * fit))),
                          std::max(1, static_cast<int>(std::lround(full.height * fit))));

  const std::vector<std::string> overlayLines = linesOf(overlay);
  const cv::Size overlayPanel = overlay.empty() ? cv::Size() : panelSize(overlayLines, margin, lettering);
  // The canvas grows to hold the overlay with a margin around it. The width must be settled before
  // the status is wrapped, and the number of wrapped lines then settles the height.
  const int width = std::max({viewport.width, minimumCanvasWidth * textScale, overlayPanel.width + 2 * margin});
  const int pictureHeight =
      std::max({viewport.height, minimumPictureHeight * textScale, overlayPanel.height + 2 * margin});
  const std::vector<std::string> statusLines =
      wrapStatus(status, width - 2 * margin, [&](const std::string& text) { return lettering.widthOf(text); });
  const int statusHeight = static_cast<int>(statusLines.size()) * lettering.lineHeight() + 2 * margin;

  canvas.create(pictureHeight + statusHeight, width, CV_8UC3);
  // create keeps the old pixels when the size is unchanged, so they are cleared here.
  canvas.setTo(cv::Scalar::all(0));
  const int left = (width - viewport.width) / 2;

  // The part of the picture that is seen, scaled: averaged where it
  // shrinks, pixels kept square where it grows.
  int seamShown = -1;
  if (!picture.empty()) {
    const cv::Rect2d seen = visibleRegion(scale, viewport);
    // Widened to whole stored pixels, since resize works on those; the excess is cut off after
    // scaling. Seen from 10.5, 20 wide, at scale 4: the crop is 10 to 31, scaled to 84 pixels, and
    // the offset of 2 picks 2 to 82.
    const cv::Rect crop = cv::Rect(cv::Point(static_cast<int>(std::floor(seen.x)), static_cast<int>(std::floor(seen.y))),
                                   cv::Point(static_cast<int>(std::ceil(seen.x + seen.width)),
                                             static_cast<int>(std::ceil(seen.y + seen.height)))) &
                          cv::Rect(0, 0, picture.cols, picture.rows);
    const cv::Size scaledSize(std::max(1, static_cast<int>(std::lround(crop.width * scale))),
                              std::max(1, static_cast<int>(std::lround(crop.height * scale))));
    cv::resize(picture(crop), scaledPart, scaledSize, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_NEAREST);
    const cv::Point offset(static_cast<int>(std::lround((seen.x - crop.x) * scale)),
                           static_cast<int>(std::lround((seen.y - crop.y) * scale)));
    // Rounding can leave the scaled part a pixel short of the viewport, hence the intersection.
    const cv::Rect part = cv::Rect(offset, viewport) & cv::Rect(0, 0, scaledPart.cols, scaledPart.rows);
    // Negative or beyond the viewport when zooming has moved the seam out of view; copyWithSeam
    // then draws no line, and the name of the unseen half is left out below.
    seamShown = static_cast<int>(std::lround((seamColumn - seen.x) * scale));
    // A view into the canvas with the size of part, so the copy lands in the canvas without a new
    // allocation.
    cv::Mat shown = canvas(cv::Rect(left, 0, part.width, part.height));
    copyWithSeam(scaledPart(part), seamShown, std::max(1, textScale), shown);
  }

  // The names, each in the top-left corner of the part of its half in view.
  const int seamOnCanvas = left + std::clamp(seamShown, 0, viewport.width);
  if (seamShown > 0 && !leftName.empty()) {
    writePanel(canvas, {"row: " + leftName}, cv::Point(left + margin, margin), margin, lettering, panelBackground,
               panelText);
  }
  if (seamShown < viewport.width && !rightName.empty()) {
    writePanel(canvas, {"column: " + rightName}, cv::Point(seamOnCanvas + margin, margin), margin, lettering,
               panelBackground, panelText);
  }

  cv::Mat band = canvas(cv::Rect(0, pictureHeight, width, statusHeight));
  band.setTo(statusBackground);
  cv::Point at(margin, pictureHeight + margin);
  for (const std::string& line : statusLines) {
    lettering.write(canvas, line, at, statusText);
    at.y += lettering.lineHeight();
  }

  // Drawn last, so it covers the names in the same corner.
  if (!overlay.empty()) {
    writePanel(canvas, overlayLines, cv::Point(margin, margin), margin, lettering, panelBackground, panelText);
  }
  return canvas;
}
