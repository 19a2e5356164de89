/*
 * Lays out the summary figure once and paints the same pages as PDF, SVG and PNG. FigureLayout
 * turns the input into blocks of known size, first the header, then rows of charts, then lines of
 * matrices, and paginate gives each a page and a position. Nothing is drawn until a renderer asks
 * for a page, when paint runs the draw functions of its blocks and adds the footer. Those
 * functions refer back to the input, which must therefore outlive the pages returned by
 * layOutSummaryPages.
 */
#include "report/summary_figure.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "report/answer_matrices.h"
#include "report/figure_style.h"
#include "report/summary_charts.h"

namespace {

// A4 landscape, in points.
constexpr PageSize page{842, 595};
constexpr double margin = 36;
constexpr double footerHeight = 12;
constexpr double contentWidth = page.width - 2 * margin;
// 595 - 36 - 12 = 547, which leaves 511 points of usable height. The footer is painted below this
// line, so blocks that end above it do not touch it.
constexpr double contentBottom = page.height - margin - footerHeight;
constexpr double usableHeight = contentBottom - margin;
constexpr double titleHeight = 20;
constexpr double sessionLineHeight = 11;
constexpr double legendHeight = 20;
constexpr double chartHeight = 200;
// An A4 page of 842 by 595 points becomes 1684 by 1190 pixels.
constexpr double pngPixelsPerPoint = 2;
// The smallest cell at which a landmark's raters are put on one page.
constexpr double minSharedCell = 4.5;
// The smallest cell at which two raters' lines go side by side.
constexpr double minSideBySideCell = 7;
constexpr double panelGap = 20;
// A landmark narrower than the page shares its row with the next.
constexpr double sectionGap = 24;

// A part of a page: drawn with its top left corner at the given point.
struct Block {
  // The default is the full width, which keeps a block from sharing its row; the header and the
  // chart rows rely on it.
  double width = contentWidth;
  double height = 0;
  std::function<void(Canvas& canvas, double left, double top)> draw;
};

// Refers to a block by its index in FigureLayout's blocks; left and top are measured from the
// page's corner, margin included.
struct Placement {
  size_t block;
  double left;
  double top;
};

void drawLegend(Canvas& canvas, double top) {
  double x = margin;
  const double swatch = 8;
  for (const auto& [colour, label] :
       std::vector<std::pair<RgbColour, std::string>>{{matchColour, "match (1)"},
                                                      {mismatchColour, "mismatch (0)"},
                                                      {unjudgedColour, "not judged"}}) {
    fillRectangle(canvas, x, top, swatch, swatch, colour);
    x += swatch + 4;
    canvas.drawText(label, x, top + 7, bodyStyle);
    x += textWidth(label, bodyStyle) + 14;
  }
  // Takes whatever width the three entries leave up to the right margin.
  const std::string note =
      "matrices: every ordered pair; shares in captions, bars and tables: pairs of distinct "
      "images";
  canvas.drawText(figureLabel(note, margin + contentWidth - x, smallStyle), x, top + 7, smallStyle);
}

// A chart of the overview and the width it needs.
struct Chart {
  double width;
  std::function<void(Canvas&, const ChartBox&)> draw;
};

// The blocks' draw functions capture this, so a copy of a layout would go on drawing from the
// object it was copied from. Create it where it will stay.
class FigureLayout {
 public:
  explicit FigureLayout(const SummaryFigureInput& input) : input(input) {
    blocks.push_back(header());
    for (const std::vector<Chart>& row : chartRows()) blocks.push_back(chartRow(row));
    // A landmark's raters one below the other, so that they can be compared.
    const std::vector<RaterResults>& raters = *input.raters;
    // The first rater's list decides which landmarks appear and in what order. The other raters'
    // are looked up by name, so their order may differ, but a missing one throws.
    for (size_t l = 0; l < raters.front().landmarks.size(); ++l)
      for (size_t r = 0; r < raters.size(); ++r)
        addLandmark(landmarkOf(raters[r], raters.front().landmarks[l].name), r, r == 0);
    // Must come last, as it places the blocks that exist at this point.
    paginate();
  }

  int pageCount() const { return static_cast<int>(pages.size()); }

  // Pages count from 0 here and from 1 in the footer. The title may take 70% of the width, which
  // leaves the rest to the page number on the same baseline.
  void paint(Canvas& canvas, int pageIndex) const {
    for (const Placement& placed : pages[pageIndex])
      blocks[placed.block].draw(canvas, placed.left, placed.top);
    const double baseline = page.height - margin + 4;
    canvas.drawText(figureLabel(input.title, contentWidth * 0.7, smallStyle), margin, baseline,
                    smallStyle);
    canvas.drawText("page " + std::to_string(pageIndex + 1) + " of " + std::to_string(pageCount()),
                    page.width - margin, baseline, smallStyle, TextAlign::right);
  }

 private:
  bool severalRaters() const { return input.raters->size() > 1; }

  std::vector<Chart> charts() const {
    const size_t raterCount = input.raters->size();
    const int systemCount = systemCountOf(input.summaries->front());
    std::vector<Chart> all = {
        {shareBarsWidth(raterCount, systemCount), [this](Canvas& canvas, const ChartBox& box) {
           drawShareBars(canvas, *input.summaries, box);
         }}};
    // One rater has nobody to agree with, so the table is left out.
    if (severalRaters())
      all.push_back({raterAgreementWidth(raterCount), [this](Canvas& canvas, const ChartBox& box) {
                       drawRaterAgreement(canvas, *input.agreement, input.raters->size(), box);
                     }});
    // drawVerdictEvidence reads the first entry of the evidence and so cannot be given an empty
    // list.
    if (!input.evidence->empty())
      all.push_back({verdictEvidenceWidth(input.evidence->size(), systemCount),
                     [this](Canvas& canvas, const ChartBox& box) {
                       drawVerdictEvidence(canvas, *input.evidence, input.rule, box);
                     }});
    return all;
  }

  // The charts in rows as wide as the page, each row's charts widened to
  // fill it.
  std::vector<std::vector<Chart>> chartRows() const {
    // Starts with one empty row so that rows.back() is valid from the first chart on.
    std::vector<std::vector<Chart>> rows(1);
    double used = 0;
    for (Chart& chart : charts()) {
      chart.width = std::min(chart.width, contentWidth);
      // Charts of 320 and 400 points fit together, as 320 + 20 + 400 = 740 is within 770; another
      // of 400 opens a new row. A row that is still empty takes its chart without this test.
      if (!rows.back().empty() && used + panelGap + chart.width > contentWidth) {
        rows.emplace_back();
        used = 0;
      }
      used += (rows.back().empty() ? 0 : panelGap) + chart.width;
      rows.back().push_back(chart);
    }
    return rows;
  }

  // Title, sessions and legend.
  Block header() const {
    Block block;
    const std::vector<std::string> sessionLines =
        wrappedLines(input.sessions, contentWidth, bodyStyle);
    // Two session lines give 20 + 22 + 4 + 20 = 66 points. The drawing places the legend up from
    // this height, so the sum must include everything above it.
    block.height = titleHeight + sessionLines.size() * sessionLineHeight + 4 + legendHeight;
    block.draw = [this, sessionLines, height = block.height](Canvas& canvas, double, double top) {
      canvas.drawText(figureLabel(input.title, contentWidth, titleStyle), margin, top + 14,
                      titleStyle);
      for (size_t l = 0; l < sessionLines.size(); ++l)
        canvas.drawText(sessionLines[l], margin, top + titleHeight + 8 + l * sessionLineHeight,
                        bodyStyle);
      drawLegend(canvas, top + height - legendHeight + 2);
    };
    return block;
  }

  // A row of charts, widened to fill the page's width.
  static Block chartRow(const std::vector<Chart>& row) {
    Block block;
    block.height = chartHeight + panelGap;
    // Copies the row, since the list it comes from is gone by the time the page is painted.
    block.draw = [row](Canvas& canvas, double, double top) {
      double natural = 0;
      for (const Chart& chart : row) natural += chart.width;
      // The gaps keep their size and only the charts stretch: 320 and 400 points become about 333
      // and 417, by the factor 750 / 720.
      const double stretch = (contentWidth - panelGap * (row.size() - 1)) / natural;
      double left = margin;
      for (const Chart& chart : row) {
        const double width = chart.width * stretch;
        chart.draw(canvas, {left, top, width, chartHeight});
        left += width + panelGap;
      }
    };
    return block;
  }

  // The raters of a landmark share a page when their matrices stay
  // readable so, or else two raters' lines share the page's width; failing
  // both, each rater's take the page.
  MatrixLayout layoutFor(const LandmarkJudgements& landmark) const {
    const size_t raterCount = input.raters->size();
    if (raterCount > 1) {
      // With two raters each gets 511 / 2 - 24 = 231.5 points of height, the 24 leaving room for
      // the heading and space between them.
      const MatrixLayout shared =
          layOutMatrices(landmark, contentWidth, usableHeight / raterCount - sectionGap);
      if (shared.cell >= minSharedCell) return shared;
      // Half the width is (770 - 24) / 2 = 373 points, so that two such blocks and the gap between
      // them just fill a row in paginate.
      const MatrixLayout halfWidth =
          layOutMatrices(landmark, (contentWidth - sectionGap) / 2, usableHeight, true);
      if (halfWidth.cell >= minSideBySideCell) return halfWidth;
    }
    return layOutMatrices(landmark, contentWidth, usableHeight);
  }

  static const LandmarkJudgements& landmarkOf(const RaterResults& rater, const std::string& name) {
    for (const LandmarkJudgements& landmark : rater.landmarks)
      if (landmark.name == name) return landmark;
    throw ReportError("landmark " + quotedExcerpt(name) + " is missing from rater " +
                      quotedExcerpt(rater.rater));
  }

  // The landmark's lines of matrices of one rater, the landmark's heading
  // above the first rater's first.
  void addLandmark(const LandmarkJudgements& landmark, size_t rater, bool firstRater) {
    const MatrixLayout layout = layoutFor(landmark);
    const size_t n = landmark.imageNames.size();
    const std::string heading =
        landmark.name + "  ·  " + std::to_string(n) + (n == 1 ? " image" : " images");
    const std::string raterName = severalRaters() ? (*input.raters)[rater].rater : "";
    const int systemCount = static_cast<int>(landmark.systems.size());
    // Each pass makes one block of up to perLine systems: four systems at two per line give blocks
    // starting at 0 and 2. As separate blocks, they can fall on different pages.
    for (int first = 0; first < systemCount; first += layout.perLine) {
      Block block;
      const bool opensSection = first == 0 && firstRater;
      // When the systems need several lines, each block claims the full width, so that the lines
      // stay below one another and no other landmark slips in beside them.
      block.width = layout.perLine < systemCount ? contentWidth : matrixLineWidth(layout, n);
      block.height = (opensSection ? sectionHeadingHeight : 0) + matrixLineHeight(layout, n);
      // The landmark is held by reference and must stay in the input's raters; the other values
      // are locals and are copied.
      block.draw = [&landmark, layout, first, opensSection, heading, raterName,
                    width = block.width](Canvas& canvas, double left, double top) {
        if (opensSection) {
          canvas.drawText(figureLabel(heading, width, headingStyle), left, top + 12, headingStyle);
          top += sectionHeadingHeight;
        }
        drawMatrixLine(canvas, landmark, layout, first, left, top, raterName);
      };
      blocks.push_back(block);
    }
  }

  // Blocks in rows, rows down the pages: a block goes beside the one before
  // when both are narrower than the page and fit side by side.
  void paginate() {
    pages.emplace_back();
    // rowRight is the width used so far in the current row, without the margin; 0 means that the
    // row takes no more blocks.
    double rowTop = margin, rowHeight = 0, rowRight = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const Block& block = blocks[b];
      // After a block of 300 points, a second one fits, since 300 + 24 + 300 = 624, and starts at
      // 36 + 324 = 360. A third would need 948 and begins a new row.
      if (rowRight > 0 && rowRight + sectionGap + block.width <= contentWidth) {
        pages.back().push_back({b, margin + rowRight + sectionGap, rowTop});
        rowRight += sectionGap + block.width;
        // The next row has to start below the tallest block of this one.
        rowHeight = std::max(rowHeight, block.height);
        continue;
      }
      double top = rowTop + rowHeight;
      // A block too tall for any page still goes on an empty one; without the second test it would
      // leave a blank page before it.
      if (top + block.height > contentBottom && !pages.back().empty()) {
        pages.emplace_back();
        top = margin;
      }
      pages.back().push_back({b, margin, top});
      rowTop = top;
      rowHeight = block.height;
      rowRight = block.width < contentWidth ? block.width : 0;
    }
  }

  // Held by reference, not copied: the input and what it points to must exist for as long as pages
  // may be painted.
  const SummaryFigureInput& input;
  std::vector<Block> blocks;
  std::vector<std::vector<Placement>> pages;
};

}  // namespace

SummaryPages layOutSummaryPages(const SummaryFigureInput& input) {
  // The paint function shares ownership of the layout, so the layout lives as long as a caller
  // keeps that function.
  const auto layout = std::make_shared<FigureLayout>(input);
  return {layout->pageCount(),
          [layout](Canvas& canvas, int pageIndex) { layout->paint(canvas, pageIndex); }};
}

SummaryFigure drawSummaryFigure(const SummaryFigureInput& input) {
  // All three renderers use this one layout, so their page breaks and page counts agree.
  const SummaryPages pages = layOutSummaryPages(input);
  SummaryFigure figure;
  figure.pageCount = pages.pageCount;
  figure.pdf = renderPdf(figure.pageCount, page, pages.paint, "summary.pdf");
  figure.svg = renderSvg(figure.pageCount, page, pages.paint);
  figure.pagePngs = renderPngs(figure.pageCount, page, pngPixelsPerPoint, pages.paint,
                               [&](int p) { return pagePngName(p, figure.pageCount); });
  return figure;
}
