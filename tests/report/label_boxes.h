#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/figure_canvas.h"

// A canvas that keeps the box of every text drawn on it, turned texts
// included (pdftotext -bbox leaves those out), and draws nothing. A line
// reaches 0.93 of its size above the baseline and 0.24 below, as DejaVu
// Sans does and as pdftotext measures it.
struct LabelBox {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

class LabelBoxCanvas : public Canvas {
 public:
  void fillRectangles(const std::vector<Rectangle>&, const RgbColour&) override {}
  void fillPolygon(const std::vector<Point>&, const RgbColour&) override {}
  void fillCircle(Point, double, const RgbColour&) override {}
  void strokePolyline(const std::vector<Point>&, const RgbColour&, double,
                      const std::vector<double>&) override {}

  void drawText(const std::string& text, double x, double y, const TextStyle& style,
                TextAlign align, double angle) override {
    if (text.empty()) return;
    const double width = textWidth(text, style);
    const double start = align == TextAlign::left     ? 0
                         : align == TextAlign::centre ? -width / 2
                                                      : -width;
    const double up = 0.93 * style.size, down = 0.24 * style.size;
    if (angle == 0) {
      boxes.push_back({text, x + start, y - up, x + start + width, y + down});
    } else {  // upwards: along -y, its top to -x
      boxes.push_back({text, x - up, y - start - width, x + down, y - start});
    }
  }

  std::vector<LabelBox> boxes;
};

// The first two boxes that overlap by more than tolerance each way.
inline std::string overlappingLabels(const std::vector<LabelBox>& boxes, double tolerance = 0.3) {
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const LabelBox& a = boxes[i];
      const LabelBox& b = boxes[j];
      if (std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > tolerance &&
          std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > tolerance)
        return "\"" + a.text + "\" / \"" + b.text + "\" near (" + std::to_string(a.xMin) + ", " +
               std::to_string(a.yMin) + ")";
    }
  return "";
}
