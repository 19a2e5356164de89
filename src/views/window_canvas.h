#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "views/lettering.h"

// What the window shows, composed into one picture the size of the window:
// the view's picture scaled to the room on screen (and zoomed in, should
// the operator ask), the name of each image in a corner of its half, the
// status line below, broken into as many lines as its text needs, and an
// overlay text (the key help, a notice) in a panel over the picture. The
// window itself then shows this picture pixel for pixel, so what it says
// can neither be cut off at its edge nor be replaced by the toolkit's own.

// The scale at which a picture fits room: below 1 to fit a large picture;
// a small one is enlarged by a whole factor while it takes at most
// comfortableShare of the room in both directions (1 when even 2 is too
// large), so that its pixels stay sharp and its marks easy to see.
constexpr double comfortableShare = 0.75;
double fittedScale(cv::Size picture, cv::Size room);

// The smallest picture area, so that a strip of an image still gives a
// window whose text has room.
constexpr int minimumPictureHeight = 240;
constexpr int minimumCanvasWidth = 480;

// The zoom steps beyond the fitted picture: each doubles the scale, up to
// maxZoom.
constexpr int maxZoom = 64;

class WindowCanvas {
 public:
  // Replaces the picture, drawn at scale of the full-size picture that the
  // fit and the zoom refer to (the views draw large pairs at the size they
  // are shown); the zoom and the place looked at stay, so that another view
  // of the same pair shows the same part.
  void setPicture(const cv::Mat& picture, int seamColumn, double scale = 1);
  void setImageNames(const std::string& left, const std::string& right);
  void setStatus(const std::string& status) { this->status = status; }
  void setOverlay(const std::string& text) { overlay = text; }

  // zoom 1 shows the whole picture; the centre stays where it was.
  void zoomIn();
  void zoomOut();
  void showWholePicture();
  // Moves what is seen by a quarter of the window in the direction
  // (dx, dy), each -1, 0 or 1; nothing when the whole picture is seen.
  // room as for render.
  void pan(int dx, int dy, cv::Size room);
  int zoom() const { return zoomFactor; }

  // The canvas for a window whose picture area may take room (the screen's
  // work area less the status line's share and the window's frame), at
  // textScale pixels per pixel of text size. The canvas is drawn again by
  // the next render.
  const cv::Mat& render(cv::Size room, const Lettering& lettering, int textScale);

  // The scale of the full-size picture on the canvas that render gives.
  static double shownScale(cv::Size fullSize, cv::Size room, int zoom) {
    return fittedScale(fullSize, room) * zoom;
  }

 private:
  // What is seen of the picture as stored, shown at scale (screen pixels per
  // stored pixel) in viewport.
  cv::Rect2d visibleRegion(double scale, cv::Size viewport) const;
  cv::Size fullSize() const;

  cv::Mat picture;
  double pictureScale = 1;  // of the full size
  int seamColumn = 0;       // in the picture as stored
  std::string leftName;
  std::string rightName;
  std::string status;
  std::string overlay;
  int zoomFactor = 1;
  cv::Point2d centre{-1, -1};  // of what is seen, in full-size pixels; (-1, -1): the picture's centre
  // Kept from one render to the next: the canvas of a large screen is many
  // megabytes, whose pages would be faulted in afresh for every picture
  // (tens of milliseconds while a scale space is being built ahead).
  cv::Mat scaledPart;
  cv::Mat canvas;
};

// What the status line takes below the picture before it is known how many
// lines it needs: the room a window keeps free for it.
constexpr int reservedStatusLines = 3;
int reservedStatusHeight(const Lettering& lettering, int textScale);
