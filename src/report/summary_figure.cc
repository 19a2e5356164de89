#include "report/summary_figure.h"

#include <algorithm>
#include <functional>

#include "report/answer_matrices.h"
#include "report/figure_style.h"
#include "report/summary_charts.h"

namespace {

// A4 landscape, in points.
constexpr PageSize page{842, 595};
constexpr double margin = 36;
constexpr double footerHeight = 12;
constexpr double contentWidth = page.width - 2 * margin;
constexpr double contentBottom = page.height - margin - footerHeight;
constexpr double usableHeight = contentBottom - margin;
constexpr double legendTop = 30;  // below the title, within the overview
constexpr double chartsTop = legendTop + 26;
constexpr double chartHeight = 190;
constexpr double panelGap = 20;
// A landmark narrower than the page shares its row with the next.
constexpr double sectionGap = 24;

// A part of a page: drawn with its top left corner at the given point.
struct Block {
  double width = contentWidth;
  double height = 0;
  std::function<void(cairo_t*, double left, double top)> draw;
};

struct Placement {
  size_t block;
  double left;
  double top;
};

void drawLegend(cairo_t* cairo, double top) {
  double x = margin;
  const double swatch = 8;
  for (const auto& [colour, label] :
       std::vector<std::pair<RgbColour, std::string>>{{matchColour, "match (1)"},
                                                      {mismatchColour, "mismatch (0)"},
                                                      {unjudgedColour, "not judged"}}) {
    fillRectangle(cairo, x, top, swatch, swatch, colour);
    x += swatch + 4;
    drawText(cairo, label, x, top + 7, bodyStyle);
    x += textWidth(label, bodyStyle) + 14;
  }
  const std::string bars =
      "bars: share of pairs of distinct images judged a match, pooled over the landmarks; "
      "whiskers: Wilson 95% interval; diamond: macro average over landmarks";
  drawText(cairo, figureLabel(bars, margin + contentWidth - x, smallStyle), x, top + 7,
           smallStyle);
}

class FigureLayout {
 public:
  explicit FigureLayout(const SummaryFigureInput& input) : input(input) {
    blocks.push_back(overview());
    for (size_t r = 0; r < input.raters->size(); ++r)
      for (const LandmarkJudgements& landmark : (*input.raters)[r].landmarks)
        addLandmark(landmark, r);
    paginate();
  }

  int pageCount() const { return static_cast<int>(pages.size()); }

  void paint(cairo_t* cairo, int pageIndex) const {
    for (const Placement& placed : pages[pageIndex])
      blocks[placed.block].draw(cairo, placed.left, placed.top);
    const double baseline = page.height - margin + 4;
    drawText(cairo, figureLabel(input.title, contentWidth * 0.7, smallStyle), margin, baseline,
             smallStyle);
    drawText(cairo,
             "page " + std::to_string(pageIndex + 1) + " of " + std::to_string(pageCount()),
             page.width - margin, baseline, smallStyle, TextAlign::right);
  }

 private:
  bool severalRaters() const { return input.raters->size() > 1; }

  // Title, legend and the charts side by side.
  Block overview() const {
    Block block;
    block.height = chartsTop + chartHeight;
    block.draw = [this](cairo_t* cairo, double, double top) {
      drawText(cairo, figureLabel(input.title, contentWidth, titleStyle), margin, top + 14,
               titleStyle);
      std::string raters;
      for (const RaterResults& rater : *input.raters)
        raters += (raters.empty() ? "" : ", ") + rater.rater;
      drawText(cairo,
               figureLabel((severalRaters() ? "raters: " : "rater: ") + raters, contentWidth,
                           bodyStyle),
               margin, top + 26, bodyStyle);
      drawLegend(cairo, top + legendTop);
      std::vector<std::function<void(const ChartBox&)>> charts = {
          [&](const ChartBox& box) { drawShareBars(cairo, *input.summaries, box); }};
      if (!input.evidence->empty())
        charts.push_back([&](const ChartBox& box) {
          drawVerdictEvidence(cairo, *input.evidence, input.rule, box);
        });
      if (severalRaters())
        charts.push_back([&](const ChartBox& box) {
          drawRaterAgreement(cairo, *input.agreement, input.raters->size(), box);
        });
      const double width = (contentWidth - panelGap * (charts.size() - 1)) / charts.size();
      for (size_t i = 0; i < charts.size(); ++i)
        charts[i]({margin + i * (width + panelGap), top + chartsTop, width, chartHeight});
    };
    return block;
  }

  // The landmark's lines of matrices, its heading above the first.
  void addLandmark(const LandmarkJudgements& landmark, size_t rater) {
    const MatrixLayout layout = layOutMatrices(landmark, contentWidth, usableHeight);
    const size_t n = landmark.imageNames.size();
    std::string heading = landmark.name + "  ·  " + std::to_string(n) +
                          (n == 1 ? " image" : " images");
    if (severalRaters()) heading += " (" + (*input.raters)[rater].rater + ")";
    const int systemCount = static_cast<int>(landmark.systems.size());
    for (int first = 0; first < systemCount; first += layout.perLine) {
      Block block;
      const bool opensSection = first == 0;
      block.width = layout.perLine < systemCount ? contentWidth : matrixLineWidth(layout, n);
      block.height = (opensSection ? sectionHeadingHeight : 0) + matrixLineHeight(layout, n);
      block.draw = [&landmark, layout, first, opensSection, heading, width = block.width](
                       cairo_t* cairo, double left, double top) {
        if (opensSection) {
          drawText(cairo, figureLabel(heading, width, headingStyle), left, top + 12, headingStyle);
          top += sectionHeadingHeight;
        }
        drawMatrixLine(cairo, landmark, layout, first, left, top);
      };
      blocks.push_back(block);
    }
  }

  // Blocks in rows, rows down the pages: a block goes beside the one before
  // when both are narrower than the page and fit side by side.
  void paginate() {
    pages.emplace_back();
    double rowTop = margin, rowHeight = 0, rowRight = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const Block& block = blocks[b];
      if (rowRight > 0 && rowRight + sectionGap + block.width <= contentWidth) {
        pages.back().push_back({b, margin + rowRight + sectionGap, rowTop});
        rowRight += sectionGap + block.width;
        rowHeight = std::max(rowHeight, block.height);
        continue;
      }
      double top = rowTop + rowHeight + (b == 1 ? panelGap : 0);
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

  const SummaryFigureInput& input;
  std::vector<Block> blocks;
  std::vector<std::vector<Placement>> pages;
};

}  // namespace

SummaryFigure drawSummaryFigure(const SummaryFigureInput& input) {
  const FigureLayout layout(input);
  SummaryFigure figure;
  figure.pageCount = layout.pageCount();
  figure.files = renderFigure(figure.pageCount, page, [&](cairo_t* cairo, int pageIndex) {
    layout.paint(cairo, pageIndex);
  });
  return figure;
}
