#include "report/summary_figure.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

// A4 landscape, in points.
constexpr PageSize page{842, 595};
constexpr double margin = 36;
constexpr double footerHeight = 12;
constexpr double contentWidth = page.width - 2 * margin;
constexpr double contentBottom = page.height - margin - footerHeight;
constexpr double usableHeight = contentBottom - margin;

constexpr double maxCell = 16;
// Below this a whole landmark on one page is not worth its smaller cells.
constexpr double comfortableCell = 7;
constexpr double maxLabelFont = 7;
constexpr double minLabelFont = 3;
constexpr double maxLabelWidth = 56;  // at the label font
constexpr double headingHeight = 16;
constexpr double systemTitleHeight = 19;  // the system's name and a line below
constexpr double axisTitleHeight = 10;
constexpr double labelGap = 3;
constexpr double matrixGap = 14;
// A small matrix still takes this width, so that its caption fits.
constexpr double minMatrixSlot = 72;
// A landmark section narrower than the page shares its row with the next.
constexpr double sectionGap = 24;
// Cells may shrink by this much so that two landmarks share a page.
constexpr double packingShrink = 0.85;
constexpr double lineGap = 6;
constexpr double chartHeight = 190;
constexpr double panelGap = 20;

const RgbColour black{0, 0, 0};
const RgbColour grey{0.45, 0.45, 0.45};
const RgbColour gridGrey{0.88, 0.88, 0.88};
// Blue and orange stay apart for colour-blind readers too.
const RgbColour matchColour{33 / 255.0, 102 / 255.0, 172 / 255.0};
const RgbColour mismatchColour{230 / 255.0, 97 / 255.0, 1 / 255.0};
const RgbColour unjudgedColour{0.86, 0.86, 0.86};
// Okabe and Ito's colour-blind-safe palette, for the raters' bars.
const std::vector<RgbColour> raterColours = {
    {0, 0.447, 0.698},     {0.902, 0.624, 0},   {0, 0.620, 0.451}, {0.835, 0.369, 0},
    {0.800, 0.475, 0.655}, {0.337, 0.706, 0.914}, {0.941, 0.894, 0.259}, {0, 0, 0}};

const TextStyle titleStyle{15, true, black};
const TextStyle headingStyle{10.5, true, black};
const TextStyle bodyStyle{8, false, black};
const TextStyle smallStyle{6.5, false, grey};
const TextStyle axisStyle{7, false, grey};

std::string percent(double share, int decimals = 0) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << share * 100 << '%';
  return text.str();
}

std::string decimal(std::optional<double> value) {
  if (!value) return "-";
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << *value;
  return text.str();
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

// A part of a page: drawn with its top left corner at the given point.
struct Block {
  double width = contentWidth;
  double height = 0;
  std::function<void(cairo_t*, double left, double top)> draw;
};

// A value axis from 0 to 1 on [bottom, top], with grid lines and labels.
void drawValueAxis(cairo_t* cairo, double left, double right, double top, double bottom,
                   const std::string& title, bool asPercent) {
  for (int step = 0; step <= 4; ++step) {
    const double value = step / 4.0;
    const double y = bottom - value * (bottom - top);
    strokeLine(cairo, left, y, right, y, step == 0 ? grey : gridGrey, 0.5);
    drawText(cairo, asPercent ? percent(value) : decimal(value), left - 3, y + 2.3, axisStyle,
             TextAlign::right);
  }
  drawText(cairo, title, left - 26, (top + bottom) / 2, axisStyle, TextAlign::centre, 90);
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

  std::string raterSuffix(size_t rater) const {
    return severalRaters() ? " (" + figureLabel((*input.raters)[rater].rater, 120, headingStyle) + ")"
                           : "";
  }

  // Title, legend and the charts.
  Block overview() const {
    Block block;
    const double legendTop = 30;
    const double chartsTop = legendTop + 26;
    block.height = chartsTop + chartHeight;
    block.draw = [this, legendTop, chartsTop](cairo_t* cairo, double, double top) {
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
      std::vector<std::function<void(cairo_t*, double, double, double)>> panels;
      panels.push_back([this](cairo_t* c, double x, double y, double w) { drawBars(c, x, y, w); });
      if (!input.evidence->empty())
        panels.push_back(
            [this](cairo_t* c, double x, double y, double w) { drawEvidence(c, x, y, w); });
      if (severalRaters())
        panels.push_back(
            [this](cairo_t* c, double x, double y, double w) { drawAgreement(c, x, y, w); });
      const double width = (contentWidth - panelGap * (panels.size() - 1)) / panels.size();
      for (size_t i = 0; i < panels.size(); ++i)
        panels[i](cairo, margin + i * (width + panelGap), top + chartsTop, width);
    };
    return block;
  }

  void drawLegend(cairo_t* cairo, double top) const {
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

  void drawBars(cairo_t* cairo, double left, double top, double width) const {
    drawText(cairo, "Pairs of distinct images judged a match", left, top + 8, headingStyle);
    const double plotLeft = left + 34, plotRight = left + width - 4;
    const double plotTop = top + 22, plotBottom = top + chartHeight - 30;
    drawValueAxis(cairo, plotLeft, plotRight, plotTop, plotBottom, "share judged a match", true);
    const size_t raterCount = input.summaries->size();
    const double groupWidth = (plotRight - plotLeft) / featureSystemCount;
    const double barWidth = std::min(28.0, groupWidth * 0.7 / raterCount);
    const double plotHeight = plotBottom - plotTop;
    for (int system = 0; system < featureSystemCount; ++system) {
      const double groupCentre = plotLeft + (system + 0.5) * groupWidth;
      drawText(cairo, featureSystemName(system), groupCentre, plotBottom + 10, bodyStyle,
               TextAlign::centre);
      for (size_t r = 0; r < raterCount; ++r) {
        const SummaryRow& row = overallRow((*input.summaries)[r], system);
        const double x = groupCentre + (r - raterCount / 2.0) * barWidth;
        const double centre = x + barWidth / 2;
        const RgbColour colour = raterCount > 1 ? raterColours[r % raterColours.size()] : matchColour;
        const std::optional<double> share = row.counts ? row.counts->distinctShare() : std::nullopt;
        if (!share) {
          drawText(cairo, "no answers", centre, plotBottom - 4, smallStyle, TextAlign::centre);
          continue;
        }
        fillRectangle(cairo, x + 1, plotBottom - *share * plotHeight, barWidth - 2,
                      *share * plotHeight, colour);
        const ShareInterval interval = *row.counts->distinctShareInterval();
        const double low = plotBottom - interval.low * plotHeight;
        const double high = plotBottom - interval.high * plotHeight;
        strokeLine(cairo, centre, low, centre, high, black, 0.8);
        strokeLine(cairo, centre - 3, low, centre + 3, low, black, 0.8);
        strokeLine(cairo, centre - 3, high, centre + 3, high, black, 0.8);
        if (row.macroDistinctShare) {
          const double y = plotBottom - *row.macroDistinctShare * plotHeight;
          setColour(cairo, black);
          cairo_move_to(cairo, centre, y - 3);
          cairo_line_to(cairo, centre + 3, y);
          cairo_line_to(cairo, centre, y + 3);
          cairo_line_to(cairo, centre - 3, y);
          cairo_close_path(cairo);
          cairo_fill(cairo);
        }
        if (raterCount <= 2)
          drawText(cairo,
                   std::to_string(row.counts->distinctPairsMatched) + "/" +
                       std::to_string(row.counts->distinctPairsJudged),
                   centre, plotBottom + 19, smallStyle, TextAlign::centre);
      }
    }
    if (raterCount > 1) {
      double x = plotLeft;
      for (size_t r = 0; r < raterCount; ++r) {
        fillRectangle(cairo, x, plotBottom + 20, 6, 6, raterColours[r % raterColours.size()]);
        const std::string name = figureLabel((*input.summaries)[r].rater, 80, smallStyle);
        drawText(cairo, name, x + 8, plotBottom + 26, smallStyle);
        x += 8 + textWidth(name, smallStyle) + 10;
      }
    }
  }

  static const SummaryRow& overallRow(const RaterSummary& summary, int system) {
    return summary.rows[summary.rows.size() - featureSystemCount + system];
  }

  void drawEvidence(cairo_t* cairo, double left, double top, double width) const {
    std::ostringstream rule;
    rule << "verified: ratio at least " << input.rule.minInlierRatio << " with at least "
         << input.rule.minInliers << " inliers";
    drawText(cairo, "Homography inlier ratio against verdict", left, top + 8, headingStyle);
    drawText(cairo, figureLabel(rule.str(), width, smallStyle), left, top + 17, smallStyle);
    const double plotLeft = left + 34, plotRight = left + width - 4;
    const double plotTop = top + 22, plotBottom = top + chartHeight - 30;
    const double plotHeight = plotBottom - plotTop;
    drawValueAxis(cairo, plotLeft, plotRight, plotTop, plotBottom, "inlier ratio", false);
    const double thresholdY = plotBottom - input.rule.minInlierRatio * plotHeight;
    cairo_save(cairo);
    const double dash[] = {3, 2};
    cairo_set_dash(cairo, dash, 2, 0);
    strokeLine(cairo, plotLeft, thresholdY, plotRight, thresholdY, grey, 0.6);
    cairo_restore(cairo);
    const double groupWidth = (plotRight - plotLeft) / featureSystemCount;
    for (int system = 0; system < featureSystemCount; ++system) {
      const double groupLeft = plotLeft + system * groupWidth;
      drawText(cairo, featureSystemName(system), groupLeft + groupWidth / 2, plotBottom + 19,
               bodyStyle, TextAlign::centre);
      for (const bool isMatch : {true, false}) {
        const double centre = groupLeft + groupWidth * (isMatch ? 0.3 : 0.7);
        drawText(cairo, isMatch ? "match" : "mismatch", centre, plotBottom + 9, smallStyle,
                 TextAlign::centre);
        setColour(cairo, isMatch ? matchColour : mismatchColour);
        size_t index = 0;
        for (const RaterEvidence& rater : *input.evidence) {
          const SystemEvidence& evidence = rater.systems[system];
          for (double ratio : isMatch ? evidence.matchInlierRatios : evidence.mismatchInlierRatios) {
            // A fixed spread, so that equal ratios stay visible and the
            // figure is the same on every run.
            const double spread = std::fmod(index++ * 0.618034, 1.0) - 0.5;
            cairo_new_path(cairo);
            cairo_arc(cairo, centre + spread * groupWidth * 0.3, plotBottom - ratio * plotHeight, 1.3,
                      0, 2 * M_PI);
            cairo_fill(cairo);
          }
        }
      }
    }
  }

  void drawAgreement(cairo_t* cairo, double left, double top, double width) const {
    drawText(cairo, "Agreement between raters", left, top + 8, headingStyle);
    drawText(cairo, "pairs of distinct images; kappas and alpha in agreement.csv", left, top + 17,
             smallStyle);
    const bool twoRaters = input.raters->size() == 2;
    std::vector<std::string> measures = {"percent agreement"};
    if (twoRaters) measures.push_back("Cohen's kappa");
    measures.insert(measures.end(), {"Fleiss' kappa", "Krippendorff's alpha"});
    std::vector<std::string> titles = {"system", "items", "agreement"};
    if (twoRaters) titles.push_back("Cohen's κ");
    titles.insert(titles.end(), {"Fleiss' κ", "Krippendorff's α"});
    const double columnWidth = width / titles.size();
    double y = top + 34;
    for (size_t c = 0; c < titles.size(); ++c)
      drawText(cairo, titles[c], left + c * columnWidth, y, bodyStyle);
    strokeLine(cairo, left, y + 3, left + width, y + 3, grey, 0.5);
    for (int system = 0; system <= featureSystemCount; ++system) {
      const int shown = system == featureSystemCount ? -1 : system;
      y += 14;
      std::vector<std::string> cells = {shown < 0 ? "all" : featureSystemName(shown)};
      for (size_t m = 0; m < measures.size(); ++m) {
        const AgreementRow* row = overallAgreement(shown, measures[m]);
        if (m == 0) cells.push_back(row ? std::to_string(row->agreement.items) : "-");
        cells.push_back(!row || !row->agreement.value ? "-"
                        : m == 0                      ? percent(*row->agreement.value, 1)
                                                      : decimal(row->agreement.value));
      }
      for (size_t c = 0; c < cells.size(); ++c)
        drawText(cairo, cells[c], left + c * columnWidth, y, bodyStyle);
    }
  }

  // The statistic over all raters (or the one pair of two raters).
  const AgreementRow* overallAgreement(int system, const std::string& measure) const {
    for (const AgreementRow& row : *input.agreement)
      if (row.system == system && row.measure == measure &&
          row.raters.size() == input.raters->size())
        return &row;
    return nullptr;
  }

  struct MatrixLayout {
    int perLine = 4;
    double cell = maxCell;
    TextStyle label;
    double labelWidth = 0;  // of the row labels, and height of the column labels
  };

  double lineHeight(const MatrixLayout& layout, size_t n) const {
    return systemTitleHeight + axisTitleHeight + layout.labelWidth + labelGap + n * layout.cell +
           lineGap;
  }

  MatrixLayout layoutFor(const LandmarkJudgements& landmark) const {
    const size_t n = std::max<size_t>(landmark.imageNames.size(), 1);
    MatrixLayout best;
    bool bestFits = false;
    for (int perLine : {4, 2, 1}) {
      MatrixLayout layout;
      layout.perLine = perLine;
      layout.label = TextStyle{maxLabelFont, false, black};
      for (int pass = 0; pass < 2; ++pass) {
        layout.labelWidth = labelWidthOf(landmark, layout.label);
        const double byWidth = (contentWidth - layout.labelWidth - labelGap -
                                (perLine - 1) * matrixGap) /
                               (perLine * n);
        const double byHeight = (usableHeight - headingHeight - systemTitleHeight - axisTitleHeight -
                                 layout.labelWidth - labelGap - lineGap) /
                                n;
        layout.cell = std::min({maxCell, byWidth, byHeight});
        layout.label.size = std::clamp(layout.cell * 0.8, minLabelFont, maxLabelFont);
      }
      const double sectionHeight =
          headingHeight + (featureSystemCount / perLine) * lineHeight(layout, n);
      if (perLine == 4 && sectionHeight > usableHeight / 2) packTwoPerPage(layout, landmark, n);
      const bool fits = sectionHeight <= usableHeight && layout.cell >= comfortableCell;
      if (perLine == 4 || (fits && !bestFits) || (fits == bestFits && layout.cell > best.cell)) {
        best = layout;
        bestFits = fits;
      }
    }
    return best;
  }

  static double labelWidthOf(const LandmarkJudgements& landmark, const TextStyle& label) {
    double width = textWidth("row image", axisStyle);
    for (const std::string& name : landmark.imageNames)
      width = std::max(width, textWidth(figureLabel(name, maxLabelWidth, label), label));
    return width;
  }

  // Shrinks the cells of a one-line section so that two such sections fit
  // on a page, when that costs little.
  void packTwoPerPage(MatrixLayout& layout, const LandmarkJudgements& landmark, size_t n) const {
    const double fixed = headingHeight + lineHeight(layout, n) - n * layout.cell;
    const double cell = (usableHeight / 2 - fixed) / n;
    if (cell < std::max(layout.cell * packingShrink, comfortableCell)) return;
    layout.cell = cell;
    layout.label.size = std::clamp(cell * 0.8, minLabelFont, maxLabelFont);
    layout.labelWidth = labelWidthOf(landmark, layout.label);
  }

  double sectionWidth(const MatrixLayout& layout, size_t n) const {
    if (layout.perLine < featureSystemCount) return contentWidth;
    return layout.labelWidth + labelGap +
           featureSystemCount * std::max(n * layout.cell, minMatrixSlot) +
           (featureSystemCount - 1) * matrixGap;
  }

  void addLandmark(const LandmarkJudgements& landmark, size_t rater) {
    const MatrixLayout layout = layoutFor(landmark);
    const size_t n = landmark.imageNames.size();
    for (int first = 0; first < featureSystemCount; first += layout.perLine) {
      Block block;
      const bool opensSection = first == 0;
      block.width = sectionWidth(layout, n);
      block.height = (opensSection ? headingHeight : 0) + lineHeight(layout, n);
      block.draw = [this, &landmark, layout, first, opensSection, rater, n, width = block.width](
                       cairo_t* cairo, double left, double top) {
        if (opensSection) {
          const std::string heading = landmark.name + "  ·  " + std::to_string(n) +
                                      (n == 1 ? " image" : " images") + raterSuffix(rater);
          drawText(cairo, figureLabel(heading, width, headingStyle), left, top + 12, headingStyle);
          top += headingHeight;
        }
        for (int system = first; system < first + layout.perLine; ++system)
          drawMatrix(cairo, landmark, layout, system, system - first, left, top);
      };
      blocks.push_back(block);
    }
  }

  void drawMatrix(cairo_t* cairo, const LandmarkJudgements& landmark, const MatrixLayout& layout,
                  int system, int slot, double left, double top) const {
    const size_t n = landmark.imageNames.size();
    const double side = n * layout.cell;
    const double slotWidth = std::max(side, minMatrixSlot);
    const double matrixLeft = left + layout.labelWidth + labelGap +
                              slot * (slotWidth + matrixGap);
    const double matrixTop = top + systemTitleHeight + axisTitleHeight + layout.labelWidth + labelGap;
    const std::optional<AnswerMatrix>& answers = landmark.answers[system];
    std::string detail;
    if (answers) {
      const JudgementCounts counts = countJudgements(*answers);
      detail = percent(counts.share().value_or(0)) + " match";
      if (counts.pairsJudged < counts.pairsTotal)
        detail = std::to_string(counts.pairsJudged) + "/" + std::to_string(counts.pairsTotal) +
                 " judged, " + percent(counts.share().value_or(0));
    } else {
      detail = blockStatusName(blockStatus(landmark, system));
    }
    drawText(cairo, featureSystemName(system), matrixLeft, top + 8, bodyStyle);
    drawText(cairo, figureLabel(detail, slotWidth, smallStyle), matrixLeft, top + 16, smallStyle);
    drawText(cairo, "column image", matrixLeft + side / 2, top + systemTitleHeight + 6, axisStyle,
             TextAlign::centre);
    // The row labels' own heading, level with the column labels' foot.
    if (slot == 0)
      drawText(cairo, "row image", matrixLeft - labelGap, matrixTop - labelGap, axisStyle,
               TextAlign::right);
    const double labelShift = layout.cell / 2 + layout.label.size * 0.35;
    for (size_t i = 0; i < n; ++i) {
      const std::string label = figureLabel(landmark.imageNames[i], maxLabelWidth, layout.label);
      drawText(cairo, label, matrixLeft + i * layout.cell + labelShift, matrixTop - labelGap,
               layout.label, TextAlign::left, 90);
      if (slot == 0)
        drawText(cairo, label, matrixLeft - labelGap, matrixTop + i * layout.cell + labelShift,
                 layout.label, TextAlign::right);
    }
    // One path per colour rather than per cell keeps the PDF and SVG small.
    const double inset = layout.cell > 6 ? 0.5 : 0.2;
    for (const auto& [answer, colour] : {std::pair{Answer::match, matchColour},
                                         std::pair{Answer::mismatch, mismatchColour},
                                         std::pair{Answer::unjudged, unjudgedColour}}) {
      cairo_new_path(cairo);
      for (size_t row = 0; row < n; ++row)
        for (size_t column = 0; column < n; ++column)
          if ((answers ? (*answers)[row][column] : Answer::unjudged) == answer)
            cairo_rectangle(cairo, matrixLeft + column * layout.cell + inset,
                            matrixTop + row * layout.cell + inset, layout.cell - 2 * inset,
                            layout.cell - 2 * inset);
      setColour(cairo, colour);
      cairo_fill(cairo);
    }
    setColour(cairo, grey);
    cairo_set_line_width(cairo, 0.5);
    cairo_rectangle(cairo, matrixLeft, matrixTop, side, side);
    cairo_stroke(cairo);
  }

  // Blocks in rows, rows down the pages: a block goes beside the one before
  // when both are narrower than the page and fit side by side.
  void paginate() {
    pages.emplace_back();
    double rowTop = margin, rowHeight = 0, rowRight = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const Block& block = blocks[b];
      const bool besides = b > 1 && rowRight > 0 && rowRight + sectionGap + block.width <= contentWidth;
      if (besides) {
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

  struct Placement {
    size_t block;
    double left;
    double top;
  };

  const SummaryFigureInput& input;
  std::vector<Block> blocks;
  std::vector<std::vector<Placement>> pages;
};

}  // namespace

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

SummaryFigure drawSummaryFigure(const SummaryFigureInput& input) {
  const FigureLayout layout(input);
  SummaryFigure figure;
  figure.pageCount = layout.pageCount();
  figure.files = renderFigure(figure.pageCount, page, [&](cairo_t* cairo, int pageIndex) {
    layout.paint(cairo, pageIndex);
  });
  return figure;
}
