#include "report/figure_canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "report/judgements.h"

namespace {

const char* const fontFamily = "DejaVu Sans";
constexpr double pngPixelsPerPoint = 2;
// Cairo's image surfaces stop at 32767 pixels a side; the pixel budget
// keeps a figure of many pages to a few hundred megabytes at most.
constexpr double pngMaxSide = 32000;
constexpr double pngMaxPixels = 60e6;

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void check(cairo_status_t status, const std::string& what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw ReportError(what + " cannot be drawn: " + cairo_status_to_string(status));
}

// Paints every page onto cairo, one below the other when stacked, otherwise
// one per surface page.
void paintPages(cairo_t* cairo, int pageCount, PageSize page, bool stacked,
                const std::function<void(cairo_t*, int)>& paint) {
  for (int p = 0; p < pageCount; ++p) {
    cairo_save(cairo);
    if (stacked) cairo_translate(cairo, 0, p * page.height);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, 0, 0, page.width, page.height);
    cairo_fill(cairo);
    paint(cairo, p);
    cairo_restore(cairo);
    if (!stacked) cairo_show_page(cairo);
  }
}

std::string renderVector(bool pdf, int pageCount, PageSize page,
                         const std::function<void(cairo_t*, int)>& paint) {
  std::string bytes;
  const double height = pdf ? page.height : page.height * pageCount;
  Surface surface(pdf ? cairo_pdf_surface_create_for_stream(appendToString, &bytes, page.width,
                                                            page.height)
                      : cairo_svg_surface_create_for_stream(appendToString, &bytes, page.width,
                                                            height),
                  cairo_surface_destroy);
  const std::string what = pdf ? "summary.pdf" : "summary.svg";
  check(cairo_surface_status(surface.get()), what);
  {
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    paintPages(cairo.get(), pageCount, page, !pdf, paint);
    check(cairo_status(cairo.get()), what);
  }
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()), what);
  return bytes;
}

std::string renderPng(int pageCount, PageSize page,
                      const std::function<void(cairo_t*, int)>& paint) {
  const double height = page.height * pageCount;
  const double scale =
      std::min({pngPixelsPerPoint, pngMaxSide / height, pngMaxSide / page.width,
                std::sqrt(pngMaxPixels / (page.width * height))});
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                             static_cast<int>(std::ceil(page.width * scale)),
                                             static_cast<int>(std::ceil(height * scale))),
                  cairo_surface_destroy);
  check(cairo_surface_status(surface.get()), "summary.png");
  {
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    cairo_scale(cairo.get(), scale, scale);
    paintPages(cairo.get(), pageCount, page, true, paint);
    check(cairo_status(cairo.get()), "summary.png");
  }
  std::string bytes;
  check(cairo_surface_write_to_png_stream(surface.get(), appendToString, &bytes), "summary.png");
  return bytes;
}

// The code points of text, invalid UTF-8 and control characters as "?".
std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid || byte < 0x20 || byte == 0x7f) {
      points.push_back("?");
      i += valid ? length : 1;
    } else {
      points.push_back(text.substr(i, length));
      i += length;
    }
  }
  return points;
}

}  // namespace

FigureFiles renderFigure(int pageCount, PageSize page,
                         const std::function<void(cairo_t*, int page)>& paint) {
  return {renderVector(true, pageCount, page, paint), renderVector(false, pageCount, page, paint),
          renderPng(pageCount, page, paint)};
}

void setColour(cairo_t* cairo, const RgbColour& colour) {
  cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
}

void useTextStyle(cairo_t* cairo, const TextStyle& style) {
  cairo_select_font_face(cairo, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cairo, style.size);
  setColour(cairo, style.colour);
}

double textWidth(const std::string& text, const TextStyle& style) {
  // One scratch context for every measurement of the process.
  static const Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1),
                               cairo_surface_destroy);
  static const Context cairo(cairo_create(scratch.get()), cairo_destroy);
  useTextStyle(cairo.get(), style);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo.get(), text.c_str(), &extents);
  return extents.x_advance;
}

void drawText(cairo_t* cairo, const std::string& text, double x, double y,
              const TextStyle& style, TextAlign align, double angle) {
  if (text.empty()) return;
  const double width = textWidth(text, style);
  const double shift = align == TextAlign::left ? 0 : align == TextAlign::centre ? width / 2 : width;
  cairo_save(cairo);
  useTextStyle(cairo, style);
  cairo_translate(cairo, x, y);
  cairo_rotate(cairo, -angle * M_PI / 180);
  cairo_move_to(cairo, -shift, 0);
  cairo_show_text(cairo, text.c_str());
  cairo_restore(cairo);
}

void fillRectangle(cairo_t* cairo, double x, double y, double width, double height,
                   const RgbColour& colour) {
  setColour(cairo, colour);
  cairo_rectangle(cairo, x, y, width, height);
  cairo_fill(cairo);
}

void strokeLine(cairo_t* cairo, double x0, double y0, double x1, double y1, const RgbColour& colour,
                double width) {
  setColour(cairo, colour);
  cairo_set_line_width(cairo, width);
  cairo_move_to(cairo, x0, y0);
  cairo_line_to(cairo, x1, y1);
  cairo_stroke(cairo);
}

std::string figureLabel(const std::string& name, double maxWidth, const TextStyle& style) {
  const std::vector<std::string> points = codePoints(name);
  std::string whole;
  for (const std::string& point : points) whole += point;
  if (textWidth(whole, style) <= maxWidth) return whole;
  // Keep as much of the start and the end as fits around the ellipsis.
  size_t keep = 0;
  std::string best = "…";
  while (2 * keep + 2 <= points.size()) {
    ++keep;
    std::string candidate;
    for (size_t i = 0; i < keep; ++i) candidate += points[i];
    candidate += "…";
    for (size_t i = points.size() - keep; i < points.size(); ++i) candidate += points[i];
    if (textWidth(candidate, style) > maxWidth) break;
    best = candidate;
  }
  return best;
}
