#pragma once

#include <functional>
#include <string>
#include <vector>

// The surface the report's figures are drawn on, and the figures written
// three ways from one drawing: a PDF with one page per page (Cairo), a PNG
// per page (Cairo), and an SVG that stacks the pages top to bottom.
//
// The SVG is written here, not by Cairo: Cairo's SVG surface turns every
// glyph into a path, so its SVG holds no text a reader can search, copy or
// edit, and repeats each glyph's outline at every use (82 MB for a report
// of 50 landmarks). Text goes into the SVG as <text> in DejaVu Sans, the
// font Cairo sets it in, placed where Cairo places it.
//
// Lengths are in points (1/72 inch), y downwards from the page's top left.

struct PageSize {
  double width = 0;
  double height = 0;
};

struct RgbColour {
  double red = 0, green = 0, blue = 0;
};

enum class TextAlign { left, centre, right };

struct TextStyle {
  double size = 8;  // points
  bool bold = false;
  RgbColour colour;
};

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Point {
  double x = 0, y = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Every rectangle in one colour, as one path (a matrix of many cells stays
  // small so).
  virtual void fillRectangles(const std::vector<Rectangle>& rectangles,
                              const RgbColour& colour) = 0;
  virtual void fillPolygon(const std::vector<Point>& corners, const RgbColour& colour) = 0;
  virtual void fillCircle(Point centre, double radius, const RgbColour& colour) = 0;
  // dash: lengths on and off, empty for a solid line.
  virtual void strokePolyline(const std::vector<Point>& points, const RgbColour& colour,
                              double width, const std::vector<double>& dash = {}) = 0;
  // text with its baseline at y; x is its left end, centre or right end by
  // align; angle in degrees, counter-clockwise, turns it around (x, y).
  virtual void drawText(const std::string& text, double x, double y, const TextStyle& style,
                        TextAlign align = TextAlign::left, double angle = 0) = 0;
};

using PagePainter = std::function<void(Canvas&, int page)>;

// A PDF of pageCount pages. what names the file in error messages.
// Throws ReportError when Cairo fails.
std::string renderPdf(int pageCount, PageSize page, const PagePainter& paint,
                      const std::string& what);

// One PNG of the page at pixelsPerPoint.
std::string renderPng(int pageIndex, PageSize page, double pixelsPerPoint, const PagePainter& paint,
                      const std::string& what);

// A PNG of every page, drawn on a few threads at once (compressing them is
// most of a long report's time); paint must be safe to call from several
// threads. whatOf names a page's file in error messages.
std::vector<std::string> renderPngs(int pageCount, PageSize page, double pixelsPerPoint,
                                    const PagePainter& paint,
                                    const std::function<std::string(int page)>& whatOf);

// An SVG with the pages one below the other.
std::string renderSvg(int pageCount, PageSize page, const PagePainter& paint);

// The advance width of text in style, measured without a page.
double textWidth(const std::string& text, const TextStyle& style);

// Short forms on a canvas.
void fillRectangle(Canvas& canvas, double x, double y, double width, double height,
                   const RgbColour& colour);
void strokeLine(Canvas& canvas, double x0, double y0, double x1, double y1, const RgbColour& colour,
                double width);
void strokeRectangle(Canvas& canvas, double x, double y, double width, double height,
                     const RgbColour& colour, double lineWidth);

// name as a figure label: invalid UTF-8 and control characters become "?",
// and a name wider than maxWidth keeps its start and end around an
// ellipsis.
std::string figureLabel(const std::string& name, double maxWidth, const TextStyle& style);

// text broken into lines of at most maxWidth at its spaces; a word wider
// than a line is shortened.
std::vector<std::string> wrappedLines(const std::string& text, double maxWidth,
                                      const TextStyle& style);
