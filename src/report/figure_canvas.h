#pragma once

#include <cairo.h>

#include <functional>
#include <string>

// Drawing a figure of several pages once and writing it three ways with
// Cairo: a PDF with one page per page, and an SVG and a PNG that stack the
// pages top to bottom. Text is set in DejaVu Sans, found through
// fontconfig, and stays text in the PDF and the SVG. Lengths are in points
// (1/72 inch).

struct PageSize {
  double width = 0;
  double height = 0;
};

struct FigureFiles {
  std::string pdf;
  std::string svg;
  std::string png;
};

// Calls paint once per page and format, with the origin at the page's top
// left corner. The PNG has pngPixelsPerPoint pixels per point, fewer when
// that would pass pngMaxPixels. Throws ReportError when Cairo fails.
FigureFiles renderFigure(int pageCount, PageSize page,
                         const std::function<void(cairo_t*, int page)>& paint);

struct RgbColour {
  double red = 0, green = 0, blue = 0;
};

enum class TextAlign { left, centre, right };

struct TextStyle {
  double size = 8;  // points
  bool bold = false;
  RgbColour colour;
};

// Sets style on cairo for text.
void useTextStyle(cairo_t* cairo, const TextStyle& style);

// The advance width of text in style, measured without a page.
double textWidth(const std::string& text, const TextStyle& style);

// Draws text with its baseline at y; x is its left end, centre or right end
// by align. angle in degrees, counter-clockwise, turns it around (x, y).
void drawText(cairo_t* cairo, const std::string& text, double x, double y,
              const TextStyle& style, TextAlign align = TextAlign::left, double angle = 0);

void setColour(cairo_t* cairo, const RgbColour& colour);

void fillRectangle(cairo_t* cairo, double x, double y, double width, double height,
                   const RgbColour& colour);

void strokeLine(cairo_t* cairo, double x0, double y0, double x1, double y1,
                const RgbColour& colour, double width);

// name as a figure label: invalid UTF-8 and control characters become "?",
// and a name wider than maxWidth keeps its start and end around an
// ellipsis.
std::string figureLabel(const std::string& name, double maxWidth, const TextStyle& style);
