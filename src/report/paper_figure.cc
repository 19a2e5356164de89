/*
 * Draws the two-panel figure from the raters' summaries. PaperLayout works out the height in its
 * constructor, because the page size must be known before painting; paint then puts the shares
 * above the heat map using the same constants. The first summary gives the systems, landmarks and
 * labels of both panels, so summaries must not be empty and the others must list the same
 * landmarks and systems in the same order. drawPaperFigure hands one painter to the PDF, SVG and
 * PNG renderers and has withResolution complete the PNG.
 */
#include "report/paper_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "report/figure_style.h"
#include "report/summary_charts.h"

namespace {

// An inch is 72 points and 2.54 cm, so a centimetre is about 28.35 points and the figure about
// 240.9 points wide.
constexpr double pointsPerCm = 72 / 2.54;
constexpr double figureWidth = 8.5 * pointsPerCm;  // one column of a two-column paper
constexpr double edge = 4;                         // the paper gives the margin
constexpr double dotsPerInch = 300;
// 7 pt: the smallest a journal accepts at print size.
const TextStyle labelStyle{7, false, black};
const TextStyle panelStyle{8, true, black};
const TextStyle noteStyle{7, false, grey};
// A line of 7 pt DejaVu Sans spans 8.15 pt from descender to ascender; rows
// a little taller keep neighbouring labels apart.
constexpr double rowHeight = 8.6;
constexpr double panelTitleHeight = 12;
constexpr double panelGap = 10;

// Panel (a)'s columns.
constexpr double systemColumn = 34;
constexpr double valueColumn = 64;
constexpr double axisHeight = 12;

// Panel (b)'s.
constexpr double landmarkColumn = 62;
constexpr double headerHeight = 11;
constexpr double keyHeight = 22;

// Rows come in groups of one row per system, a group for each landmark and one more that is not a
// landmark's: 44 rows of 4 systems make 10 landmarks.
size_t landmarkCount(const RaterSummary& summary) {
  return summary.rows.size() / systemCountOf(summary) - 1;
}

const SummaryRow& landmarkRow(const RaterSummary& summary, size_t landmark, int system) {
  return summary.rows[landmark * systemCountOf(summary) + system];
}

const std::string& systemNameOf(const RaterSummary& summary, int system) {
  return overallRow(summary, system).systemName;
}

class PaperLayout {
 public:
  explicit PaperLayout(const std::vector<RaterSummary>& summaries) : summaries(summaries) {
    const size_t raters = summaries.size();
    // These sums must follow what paintShares and paintHeatMap use up, or the panels overlap or
    // run off the page. With one rater and 4 systems the shares take 12 + 4 * 11.6 + 12 + 8.6 = 79
    // points, and the heat map starts at 4 + 79 + 10 = 93.
    const double sharesHeight =
        panelTitleHeight + systemCountOf(summaries.front()) * (raters * rowHeight + 3) + axisHeight + rowHeight;
    heatTop = edge + sharesHeight + panelGap;
    const double heatHeight = panelTitleHeight + headerHeight +
                              landmarkCount(summaries.front()) * rowHeight + keyHeight +
                              (raters > 1 ? rowHeight : 0);
    height = heatTop + heatHeight + edge;
  }

  double figureHeight() const { return height; }

  void paint(Canvas& canvas) const {
    paintShares(canvas, edge);
    paintHeatMap(canvas, heatTop);
  }

 private:
  void paintShares(Canvas& canvas, double top) const {
    canvas.drawText("(a) pairs of distinct images judged a match", edge, top + 8, panelStyle);
    const size_t raters = summaries.size();
    const double raterColumn = raters > 1 ? 40 : 0;
    const double plotLeft = edge + systemColumn + raterColumn;
    const double plotRight = figureWidth - edge - valueColumn;
    const double plotTop = top + panelTitleHeight;
    const double plotBottom = plotTop + systemCountOf(summaries.front()) * (raters * rowHeight + 3);
    const auto xOf = [&](double share) { return plotLeft + share * (plotRight - plotLeft); };
    // Grid lines at quarters; labels at halves, which keep apart in the
    // narrow plot.
    for (int step = 0; step <= 4; ++step) {
      const double x = xOf(step / 4.0);
      strokeLine(canvas, x, plotTop, x, plotBottom, step == 0 ? grey : gridGrey, 0.4);
      if (step % 2 == 0)
        canvas.drawText(percentLabel(step / 4.0), x, plotBottom + 8, labelStyle,
                        step == 0   ? TextAlign::left
                        : step == 4 ? TextAlign::right
                                    : TextAlign::centre);
    }
    double y = plotTop;
    for (int system = 0; system < systemCountOf(summaries.front()); ++system) {
      canvas.drawText(systemNameOf(summaries.front(), system), edge, y + 6.5, labelStyle);
      for (size_t r = 0; r < raters; ++r) {
        const double centre = y + rowHeight / 2;
        if (raters > 1)
          canvas.drawText(figureLabel(summaries[r].rater, raterColumn - 3, labelStyle),
                          edge + systemColumn, centre + 2.5, labelStyle);
        const SummaryRow& row = overallRow(summaries[r], system);
        // The share is empty both without counts and when the counts give none; the row then keeps
        // its label and shows only the text "no answers".
        const std::optional<double> share = row.counts ? row.counts->distinctShare() : std::nullopt;
        std::string value = "no answers";
        if (share) {
          // The interval comes first, then the diamond, then the dot, so that the dot stays
          // visible where they fall together.
          if (const std::optional<ShareInterval>& interval = row.distinctShareCluster) {
            strokeLine(canvas, xOf(interval->low), centre, xOf(interval->high), centre, black, 0.8);
            strokeLine(canvas, xOf(interval->low), centre - 2, xOf(interval->low), centre + 2,
                       black, 0.8);
            strokeLine(canvas, xOf(interval->high), centre - 2, xOf(interval->high), centre + 2,
                       black, 0.8);
          }
          if (row.macroDistinctShare) {
            const double x = xOf(*row.macroDistinctShare);
            canvas.strokePolyline({{x, centre - 2.6},
                                   {x + 2.6, centre},
                                   {x, centre + 2.6},
                                   {x - 2.6, centre},
                                   {x, centre - 2.6}},
                                  black, 0.6);
          }
          canvas.fillCircle({xOf(*share), centre}, 1.8, matchColour);
          value = percentLabel(*share) + " " + intervalLabel(row.distinctShareCluster, true);
        }
        canvas.drawText(figureLabel(value, valueColumn - 3, labelStyle), figureWidth - edge,
                        centre + 2.5, labelStyle, TextAlign::right);
        y += rowHeight;
      }
      y += 3;
    }
    canvas.drawText(figureLabel("● pooled, — cluster bootstrap 95%, ◇ landmark mean",
                                figureWidth - 2 * edge, noteStyle),
                    edge, plotBottom + axisHeight + 6, noteStyle);
  }

  void paintHeatMap(Canvas& canvas, double top) const {
    canvas.drawText("(b) share per landmark", edge, top + 8, panelStyle);
    const size_t raters = summaries.size();
    const size_t landmarks = landmarkCount(summaries.front());
    const double gridLeft = edge + landmarkColumn;
    // Each group of columns ends in 3 empty points that set the systems apart. With 4 systems a
    // group is about 42.7 points wide, so a cell takes up 39.7 for one rater and 19.9 for each of
    // two.
    const double groupWidth = (figureWidth - edge - gridLeft) / systemCountOf(summaries.front());
    const double cellWidth = (groupWidth - 3) / raters;
    const double gridTop = top + panelTitleHeight + headerHeight;
    // Moving the name 1.5 points to the left centres it over the cells rather than over the group
    // with its gap.
    for (int system = 0; system < systemCountOf(summaries.front()); ++system)
      canvas.drawText(systemNameOf(summaries.front(), system), gridLeft + (system + 0.5) * groupWidth - 1.5,
                      gridTop - 3, labelStyle, TextAlign::centre);
    // Cells by colour, each colour one path.
    std::map<std::tuple<double, double, double>, std::vector<Rectangle>> cellsByColour;
    std::vector<Rectangle> unanswered;
    for (size_t l = 0; l < landmarks; ++l) {
      const double y = gridTop + l * rowHeight;
      canvas.drawText(figureLabel(landmarkRow(summaries.front(), l, 0).landmark, landmarkColumn - 3,
                                  labelStyle),
                      gridLeft - 3, y + 6.5, labelStyle, TextAlign::right);
      for (int system = 0; system < systemCountOf(summaries.front()); ++system)
        for (size_t r = 0; r < raters; ++r) {
          // Rows are found by index alone, so landmark l has to be the same landmark in every
          // rater's summary.
          const SummaryRow& row = landmarkRow(summaries[r], l, system);
          const std::optional<double> share =
              row.counts ? row.counts->distinctShare() : std::nullopt;
          const Rectangle cell{gridLeft + system * groupWidth + r * cellWidth, y + 0.3,
                               cellWidth - 0.3, rowHeight - 0.6};
          if (share) {
            const RgbColour colour = shareColour(*share);
            cellsByColour[{colour.red, colour.green, colour.blue}].push_back(cell);
          } else {
            unanswered.push_back(cell);
          }
        }
    }
    for (const auto& [colour, cells] : cellsByColour)
      canvas.fillRectangles(cells, {std::get<0>(colour), std::get<1>(colour), std::get<2>(colour)});
    canvas.fillRectangles(unanswered, unjudgedColour);
    // The key: the ramp from 0 to 100%, and the grey of no answers.
    const double keyTop = gridTop + landmarks * rowHeight + 5;
    const double keyLeft = gridLeft, keyWidth = 90;
    constexpr int steps = 33;  // the colours of 0, 1/32, ..., 1
    // Each step is 90 / 33, about 2.73 points, wide; the extra 0.2 overlaps the next step so that
    // no seams show between them.
    for (int i = 0; i < steps; ++i)
      fillRectangle(canvas, keyLeft + i * keyWidth / steps, keyTop, keyWidth / steps + 0.2, 5,
                    shareColour(i / (steps - 1.0)));
    canvas.drawText("0%", keyLeft, keyTop + 13, labelStyle);
    canvas.drawText("100%", keyLeft + keyWidth, keyTop + 13, labelStyle, TextAlign::right);
    canvas.drawText("share", keyLeft - 3, keyTop + 5.5, labelStyle, TextAlign::right);
    const double greyLeft = keyLeft + keyWidth + 10;
    fillRectangle(canvas, greyLeft, keyTop, 8, 5, unjudgedColour);
    canvas.drawText("no answers", greyLeft + 11, keyTop + 5.5, labelStyle);
    if (raters > 1)
      canvas.drawText(figureLabel("columns within a system: raters as in (a)",
                                  figureWidth - 2 * edge, noteStyle),
                      edge, keyTop + 13 + rowHeight, noteStyle);
  }

  // Held by reference: the summaries must outlive the layout, as they do in drawPaperFigure.
  const std::vector<RaterSummary>& summaries;
  double heatTop = 0;
  double height = 0;
};

// The checksum that ends a PNG chunk, worked out bit by bit without a table, which is enough for
// the 13 bytes it is used on here.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the constant is
    // applied only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its integers with the highest byte first, whatever the machine's order: 11811
// (0x2e23) becomes 00 00 2e 23.
std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace

std::string withResolution(const std::string& png, double dotsPerInch) {
  // The signature (8 bytes) and the IHDR chunk (4 length, 4 type, 13 data,
  // 4 CRC) come first in every PNG.
  constexpr size_t headerEnd = 8 + 4 + 4 + 13 + 4;
  // PNG counts pixels per metre in whole numbers: 300 / 0.0254 is 11811.02, rounded to 11811.
  const auto perMetre = static_cast<std::uint32_t>(std::lround(dotsPerInch / 0.0254));
  // The type, then 9 bytes of data: the horizontal and vertical resolution and a unit byte, 1 for
  // metres.
  const std::string chunk =
      "pHYs" + bigEndian(perMetre) + bigEndian(perMetre) + std::string(1, '\1');
  // The length counts the data alone, while the checksum covers type and data. png must hold the
  // whole header, since substr throws when it is shorter.
  return png.substr(0, headerEnd) + bigEndian(9) + chunk + bigEndian(crc32(chunk)) +
         png.substr(headerEnd);
}

PaperFigure drawPaperFigure(const std::vector<RaterSummary>& summaries) {
  const PaperLayout layout(summaries);
  const PageSize page{figureWidth, layout.figureHeight()};
  const PagePainter paint = [&](Canvas& canvas, int) { layout.paint(canvas); };
  PaperFigure figure;
  figure.widthPt = page.width;
  figure.heightPt = page.height;
  figure.pdf = renderPdf(1, page, paint, "figure.pdf");
  figure.svg = renderSvg(1, page, paint);
  // Points times 300 / 72 give pixels, about 1004 across; the same 300 goes into the resolution
  // record so that the image keeps its 8.5 cm.
  figure.png =
      withResolution(renderPng(0, page, dotsPerInch / 72, paint, "figure.png"), dotsPerInch);
  return figure;
}
