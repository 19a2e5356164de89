/*
 * Renders report pages as PDF, PNG or SVG from one painter callback, which gets a Canvas and a
 * page index and need not know the format. CairoCanvas passes its calls to a Cairo context for PDF
 * and PNG, while SvgCanvas appends elements to a string. The render functions set up the output,
 * paint each page white and then call the painter; for PNGs this happens on several threads at
 * once, so the painter must allow concurrent calls. Both canvases align text by textWidth, as do
 * the wrapping and shortening helpers, so line breaks and positions agree between formats.
 */
#include "report/figure_canvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "report/judgements.h"

namespace {

const char* const fontFamily = "DejaVu Sans";
// Pages compressed at once: enough to shorten a long report several times
// on a machine shared with others.
constexpr int maxPngThreads = 4;
// The size set on the SVG root. SvgCanvas::drawText leaves out font-size for text of exactly this
// size, so both must use the same constant.
constexpr double defaultTextSize = 7;

// Cairo's write callback, called with one piece of output after another; closure is the
// std::string that collects them.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A Cairo object keeps its first error and ignores later drawing, so one check after many calls
// covers them all.
void check(cairo_status_t status, const std::string& what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw ReportError(what + " cannot be drawn: " + cairo_status_to_string(status));
}

// Shared by drawing and measuring, so that text is measured in the font it is drawn in. It also
// changes the source colour of the context.
void useTextStyle(cairo_t* cairo, const TextStyle& style) {
  cairo_select_font_face(cairo, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cairo, style.size);
  cairo_set_source_rgb(cairo, style.colour.red, style.colour.green, style.colour.blue);
}

// How far before the anchor the text has to start: for text 30 pt wide 0, 15 or 30 pt, for left,
// centred and right-aligned text.
double alignShift(const std::string& text, const TextStyle& style, TextAlign align) {
  if (align == TextAlign::left) return 0;
  const double width = textWidth(text, style);
  return align == TextAlign::centre ? width / 2 : width;
}

// Borrows the context; paintPage makes a canvas for each page and keeps the context's ownership
// out of it.
class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* cairo) : cairo(cairo) {}

  void fillRectangles(const std::vector<Rectangle>& rectangles, const RgbColour& colour) override {
    cairo_new_path(cairo);
    for (const Rectangle& r : rectangles) cairo_rectangle(cairo, r.x, r.y, r.width, r.height);
    setColour(colour);
    cairo_fill(cairo);
  }

  void fillPolygon(const std::vector<Point>& corners, const RgbColour& colour) override {
    cairo_new_path(cairo);
    // With no current point, the first cairo_line_to acts as a move, so the first corner needs no
    // case of its own.
    for (const Point& corner : corners) cairo_line_to(cairo, corner.x, corner.y);
    cairo_close_path(cairo);
    setColour(colour);
    cairo_fill(cairo);
  }

  void fillCircle(Point centre, double radius, const RgbColour& colour) override {
    // cairo_arc draws a line from the current point to the start of the arc. cairo_show_text
    // leaves such a point behind, and cairo_restore does not remove it, so the path has to be
    // cleared first.
    cairo_new_path(cairo);
    cairo_arc(cairo, centre.x, centre.y, radius, 0, 2 * M_PI);
    setColour(colour);
    cairo_fill(cairo);
  }

  void strokePolyline(const std::vector<Point>& points, const RgbColour& colour, double width,
                      const std::vector<double>& dash) override {
    // Dash and line width belong to the saved state, so they do not carry over into later strokes.
    cairo_save(cairo);
    cairo_new_path(cairo);
    for (const Point& point : points) cairo_line_to(cairo, point.x, point.y);
    // An empty dash passes a count of 0, which Cairo takes as a solid line.
    cairo_set_dash(cairo, dash.data(), static_cast<int>(dash.size()), 0);
    cairo_set_line_width(cairo, width);
    setColour(colour);
    cairo_stroke(cairo);
    cairo_restore(cairo);
  }

  void drawText(const std::string& text, double x, double y, const TextStyle& style,
                TextAlign align, double angle) override {
    if (text.empty()) return;
    cairo_save(cairo);
    useTextStyle(cairo, style);
    cairo_translate(cairo, x, y);
    // Cairo's y axis points down and its positive angles turn clockwise, so the sign is changed:
    // an angle of 90 writes upwards. Moving the origin to (x, y) first makes the text turn about
    // its anchor, and the alignment shift below then runs along the turned baseline.
    cairo_rotate(cairo, -angle * M_PI / 180);
    cairo_move_to(cairo, -alignShift(text, style, align), 0);
    cairo_show_text(cairo, text.c_str());
    cairo_restore(cairo);
  }

 private:
  void setColour(const RgbColour& colour) {
    cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
  }

  cairo_t* cairo;
};

// One decimal is a tenth of a point (0.035 mm), finer than print needs.
std::string svgNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string number = text;
  // The text always has a decimal, so only zeros after the point are removed: 100 goes from
  // "100.0" to "100." and then "100". A value such as -0.04 ends up as "-0" and is written as "0".
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number == "-0" ? "0" : number;
}

std::string svgColour(const RgbColour& colour) {
  // Room for "#", six hex digits and the terminating zero. The clamp below keeps each channel at
  // two digits; 0.5 becomes 127.5, rounds to 128 and is written as 80.
  char text[8];
  const auto channel = [](double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.red), channel(colour.green),
                channel(colour.blue));
  return text;
}

// Image and system names may contain these characters, which would otherwise be read as markup.
// Going through the input once keeps the "&" of an inserted entity from being escaped again.
std::string xmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Appends to a string it does not own. renderSvg writes the page groups to the same string between
// the painter's calls, so the order of calls alone puts each element inside its page.
class SvgCanvas : public Canvas {
 public:
  explicit SvgCanvas(std::string& out) : out(out) {}

  void fillRectangles(const std::vector<Rectangle>& rectangles, const RgbColour& colour) override {
    if (rectangles.empty()) return;
    // Each outline starts with a move relative to the start of the one
    // before (where "z" leaves the pen), which keeps the numbers short in a
    // matrix of many cells; the pen's place is followed as written, so that
    // rounding does not add up.
    out += "<path fill=\"" + svgColour(colour) + "\" d=\"";
    // A path's first "m" counts from the origin, which is why the pen starts there.
    Point pen{0, 0};
    for (const Rectangle& r : rectangles) {
      const std::string dx = svgNumber(r.x - pen.x), dy = svgNumber(r.y - pen.y);
      const std::string width = svgNumber(r.width);
      // Three sides are written and "z" draws the fourth. The minus sign is put before the
      // formatted width, so widths must not be negative.
      out += "m" + dx + " " + dy + "h" + width + "v" + svgNumber(r.height) + "h-" + width + "z";
      // For cells at 3.34 and 6.68 the first move is written as 3.3 and the second as 6.68 - 3.3,
      // so 3.4, which lands on 6.7. Moves taken between the exact positions would both be 3.3 and
      // land on 6.6.
      pen = {pen.x + std::stod(dx), pen.y + std::stod(dy)};
    }
    out += "\"/>\n";
  }

  void fillPolygon(const std::vector<Point>& corners, const RgbColour& colour) override {
    out += "<polygon fill=\"" + svgColour(colour) + "\" points=\"" + pointList(corners) + "\"/>\n";
  }

  void fillCircle(Point centre, double radius, const RgbColour& colour) override {
    out += "<circle cx=\"" + svgNumber(centre.x) + "\" cy=\"" + svgNumber(centre.y) + "\" r=\"" +
           svgNumber(radius) + "\" fill=\"" + svgColour(colour) + "\"/>\n";
  }

  void strokePolyline(const std::vector<Point>& points, const RgbColour& colour, double width,
                      const std::vector<double>& dash) override {
    out += "<polyline fill=\"none\" stroke=\"" + svgColour(colour) + "\" stroke-width=\"" +
           svgNumber(width) + "\"";
    if (!dash.empty()) {
      std::string lengths;
      for (double length : dash) lengths += (lengths.empty() ? "" : " ") + svgNumber(length);
      out += " stroke-dasharray=\"" + lengths + "\"";
    }
    out += " points=\"" + pointList(points) + "\"/>\n";
  }

  void drawText(const std::string& text, double x, double y, const TextStyle& style,
                TextAlign align, double angle) override {
    if (text.empty()) return;
    // Placed by Cairo's own measure of the text, as in the PDF.
    // The root sets black 7 pt, the most frequent; others say so.
    out += "<text x=\"" + svgNumber(x - alignShift(text, style, align)) + "\" y=\"" + svgNumber(y) +
           "\"";
    if (style.size != defaultTextSize) out += " font-size=\"" + svgNumber(style.size) + "\"";
    if (style.bold) out += " font-weight=\"bold\"";
    const std::string colour = svgColour(style.colour);
    if (colour != "#000000") out += " fill=\"" + colour + "\"";
    // The turn is about the anchor (x, y) and not the shifted start of the text, which matches
    // CairoCanvas for every alignment. SVG also turns clockwise for positive angles, hence the
    // minus.
    if (angle != 0)
      out += " transform=\"rotate(" + svgNumber(-angle) + " " + svgNumber(x) + " " + svgNumber(y) +
             ")\"";
    out += ">" + xmlEscaped(text) + "</text>\n";
  }

 private:
  static std::string pointList(const std::vector<Point>& points) {
    std::string list;
    for (const Point& point : points)
      list += (list.empty() ? "" : " ") + svgNumber(point.x) + "," + svgNumber(point.y);
    return list;
  }

  std::string& out;
};

// The white ground is needed because a new RGB24 image is black. Saving and restoring around the
// painter keeps its changes to the drawing state from reaching the next page.
void paintPage(cairo_t* cairo, PageSize page, int pageIndex, const PagePainter& paint) {
  cairo_save(cairo);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_rectangle(cairo, 0, 0, page.width, page.height);
  cairo_fill(cairo);
  CairoCanvas canvas(cairo);
  paint(canvas, pageIndex);
  cairo_restore(cairo);
}

// The code points of text, invalid UTF-8 and control characters as "?".
std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length of the sequence: 0xC3 >> 5 is 6, so two
    // bytes, and 0xE2 >> 4 is 14, so three. A continuation byte cannot start a sequence and gets
    // 0.
    size_t length = byte < 0x80         ? 1
                    : (byte >> 5) == 6  ? 2
                    : (byte >> 4) == 14 ? 3
                    : (byte >> 3) == 30 ? 4
                                        : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid || byte < 0x20 || byte == 0x7f) {
      points.push_back("?");
      // After an invalid byte only that byte is skipped, so a good character right behind it
      // survives: the bytes E2 41 become "?" and "A".
      i += valid ? length : 1;
    } else {
      points.push_back(text.substr(i, length));
      i += length;
    }
  }
  return points;
}

}  // namespace

std::string renderPdf(int pageCount, PageSize page, const PagePainter& paint,
                      const std::string& what) {
  // Declared before the surface so that it is destroyed after it; Cairo may still write to it
  // while the surface is being closed, also when check throws.
  std::string bytes;
  Surface surface(
      cairo_pdf_surface_create_for_stream(appendToString, &bytes, page.width, page.height),
      cairo_surface_destroy);
  check(cairo_surface_status(surface.get()), what);
  {
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    for (int p = 0; p < pageCount; ++p) {
      paintPage(cairo.get(), page, p, paint);
      cairo_show_page(cairo.get());
    }
    check(cairo_status(cairo.get()), what);
  }
  // Finishing writes out the rest of the PDF, so bytes is complete only after this call, and the
  // status is checked once more for errors raised by it.
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()), what);
  return bytes;
}

std::string renderPng(int pageIndex, PageSize page, double pixelsPerPoint, const PagePainter& paint,
                      const std::string& what) {
  // Pixel sizes are rounded up so that the page's edge is not cut off: 595.3 pt at 2 pixels per
  // point gives 1191 pixels.
  Surface surface(cairo_image_surface_create(
                      CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(page.width * pixelsPerPoint)),
                      static_cast<int>(std::ceil(page.height * pixelsPerPoint))),
                  cairo_surface_destroy);
  check(cairo_surface_status(surface.get()), what);
  {
    Context cairo(cairo_create(surface.get()), cairo_destroy);
    // Lets the painter work in points whatever the resolution, as it does for the PDF.
    cairo_scale(cairo.get(), pixelsPerPoint, pixelsPerPoint);
    paintPage(cairo.get(), page, pageIndex, paint);
    check(cairo_status(cairo.get()), what);
  }
  std::string bytes;
  check(cairo_surface_write_to_png_stream(surface.get(), appendToString, &bytes), what);
  return bytes;
}

// Renders the pages on up to maxPngThreads threads and returns them in page order. Each thread
// writes only to its own elements of pngs and failures, both sized beforehand, so no lock is
// needed. paint and whatOf are called from several threads at once.
std::vector<std::string> renderPngs(int pageCount, PageSize page, double pixelsPerPoint,
                                    const PagePainter& paint,
                                    const std::function<std::string(int page)>& whatOf) {
  std::vector<std::string> pngs(static_cast<size_t>(pageCount));
  // hardware_concurrency may return 0 when the number is unknown; the clamp then leaves one
  // thread.
  const int threadCount =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, maxPngThreads);
  std::vector<std::exception_ptr> failures(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      try {
        // Pages are dealt out in turn: with 4 threads and 10 pages, thread 1 renders pages 1, 5
        // and 9. A thread whose number is not below pageCount has nothing to do.
        for (int p = t; p < pageCount; p += threadCount)
          pngs[p] = renderPng(p, page, pixelsPerPoint, paint, whatOf(p));
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept here and
        // thrown again on the calling thread.
        failures[t] = std::current_exception();
      }
    });
  // All threads are joined before anything is rethrown, since they use this function's locals and
  // destroying a running std::thread ends the program. If several failed, the failure of the
  // lowest thread number is the one thrown.
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return pngs;
}

// Stacks all pages in one image: three pages of 800 pt make it 2400 pt high, with groups moved
// down by 0, 800 and 1600 pt. The painter uses page coordinates throughout.
std::string renderSvg(int pageCount, PageSize page, const PagePainter& paint) {
  const double height = page.height * pageCount;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      svgNumber(page.width) + "pt\" height=\"" + svgNumber(height) + "pt\" viewBox=\"0 0 " +
      svgNumber(page.width) + " " + svgNumber(height) +
      "\" stroke=\"none\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" +
      svgNumber(defaultTextSize) + "\">\n";
  SvgCanvas canvas(svg);
  for (int p = 0; p < pageCount; ++p) {
    svg += "<g transform=\"translate(0 " + svgNumber(p * page.height) + ")\">\n";
    fillRectangle(canvas, 0, 0, page.width, page.height, {1, 1, 1});
    paint(canvas, p);
    svg += "</g>\n";
  }
  return svg + "</svg>\n";
}

double textWidth(const std::string& text, const TextStyle& style) {
  // One scratch context per thread for every measurement.
  static thread_local const Surface scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1),
                                            cairo_surface_destroy);
  // Built on a thread's first measurement and then kept. It is per thread because the PNG threads
  // measure text at the same time and a Cairo context must not be used by two threads at once.
  static thread_local const Context cairo = [] {
    Context context(cairo_create(scratch.get()), cairo_destroy);
    // Unhinted metrics, as the PDF and SVG place glyphs: hinting on a 1 pt
    // pixel grid rounds every advance and misplaces right-aligned text.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    return context;
  }();
  useTextStyle(cairo.get(), style);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo.get(), text.c_str(), &extents);
  // The advance, not the inked width: it includes the space around the glyphs and ends where a
  // following glyph would start.
  return extents.x_advance;
}

void fillRectangle(Canvas& canvas, double x, double y, double width, double height,
                   const RgbColour& colour) {
  canvas.fillRectangles({{x, y, width, height}}, colour);
}

void strokeLine(Canvas& canvas, double x0, double y0, double x1, double y1, const RgbColour& colour,
                double width) {
  canvas.strokePolyline({{x0, y0}, {x1, y1}}, colour, width);
}

void strokeRectangle(Canvas& canvas, double x, double y, double width, double height,
                     const RgbColour& colour, double lineWidth) {
  // The first corner is repeated at the end because a polyline does not close itself.
  canvas.strokePolyline({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}},
                        colour, lineWidth);
}

std::vector<std::string> wrappedLines(const std::string& text, double maxWidth,
                                      const TextStyle& style) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  // start moves to one past each space, so the loop ends once it has passed the end of the text.
  // An empty text goes round once with an empty word and gives no lines.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    // Lines are filled greedily. A word is never pushed off an empty line, so one that is too wide
    // gets a line of its own and is shortened at the end.
    if (!line.empty() && textWidth(longer, style) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& each : lines) each = figureLabel(each, maxWidth, style);
  return lines;
}

std::string figureLabel(const std::string& name, double maxWidth, const TextStyle& style) {
  const std::vector<std::string> points = codePoints(name);
  std::string whole;
  for (const std::string& point : points) whole += point;
  // Even a name that fits is returned as rebuilt from its code points, with "?" for what could not
  // be shown.
  if (textWidth(whole, style) <= maxWidth) return whole;
  // Keep as much of the start and the end as fits around the ellipsis.
  size_t keep = 0;
  std::string best = "…";
  // Takes one more code point from each end per round, as long as the two parts do not overlap:
  // "cathedral" becomes "c…l", then "ca…al". Counting code points and not bytes keeps multi-byte
  // characters whole.
  while (2 * keep + 2 <= points.size()) {
    ++keep;
    std::string candidate;
    for (size_t i = 0; i < keep; ++i) candidate += points[i];
    candidate += "…";
    for (size_t i = points.size() - keep; i < points.size(); ++i) candidate += points[i];
    // Longer candidates are taken to be wider still, so the search stops at the first that does
    // not fit. If not even one code point on each side fits, the bare ellipsis is returned,
    // whatever its width.
    if (textWidth(candidate, style) > maxWidth) break;
    best = candidate;
  }
  return best;
}
