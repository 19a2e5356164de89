#include "report/answer_matrices.h"

#include <algorithm>

#include "report/figure_style.h"
#include "report/judgement_summary.h"

namespace {

constexpr double maxCell = 16;
// Below this a whole landmark on one page is not worth its smaller cells.
constexpr double comfortableCell = 7;
constexpr double maxLabelFont = 7;
constexpr double minLabelFont = 3;
constexpr double maxLabelWidth = 56;      // at the label font
constexpr double captionHeight = 22;      // the system's name and a line below
constexpr double axisTitleHeight = 10;    // "column image"
constexpr double labelGap = 3;
constexpr double matrixGap = 12;
// A small matrix still takes this width, so that its caption fits.
constexpr double minMatrixSlot = 72;
constexpr double lineGap = 6;
// Cells may shrink by this much so that two landmarks share a page.
constexpr double packingShrink = 0.85;
const std::string rowAxisTitle = "row image";

// The widest image label.
double widestLabel(const LandmarkJudgements& landmark, const TextStyle& label) {
  double width = 0;
  for (const std::string& name : landmark.imageNames)
    width = std::max(width, textWidth(figureLabel(name, maxLabelWidth, label), label));
  return width;
}

void measureLabels(MatrixLayout& layout, const LandmarkJudgements& landmark) {
  layout.labelHeight = widestLabel(landmark, layout.label);
  layout.labelWidth = std::max(layout.labelHeight, textWidth(rowAxisTitle, axisStyle));
}

double labelFontFor(double cell) { return std::clamp(cell * 0.8, minLabelFont, maxLabelFont); }

double slotWidth(const MatrixLayout& layout, size_t imageCount) {
  return std::max(imageCount * layout.cell, minMatrixSlot);
}

// Shrinks the cells of a one-line landmark so that two such landmarks fit
// in height, when that costs little.
void packTwoInHeight(MatrixLayout& layout, const LandmarkJudgements& landmark, size_t n,
                     double height) {
  const double fixed = sectionHeadingHeight + matrixLineHeight(layout, n) - n * layout.cell;
  const double cell = (height / 2 - fixed) / n;
  if (cell < std::max(layout.cell * packingShrink, comfortableCell)) return;
  layout.cell = cell;
  layout.label.size = labelFontFor(cell);
  measureLabels(layout, landmark);
}

// The share over distinct images, as the bars and the tables give it.
std::string captionDetail(const LandmarkJudgements& landmark, int system) {
  const std::optional<AnswerMatrix>& answers = landmark.answers[system];
  if (!answers) return blockStatusName(blockStatus(landmark, system));
  const JudgementCounts counts = countJudgements(*answers);
  const std::optional<double> share = counts.distinctShare();
  std::string detail = "distinct: " + (share ? percentLabel(*share) : std::string("-"));
  if (counts.pairsJudged < counts.pairsTotal)
    detail = std::to_string(counts.pairsJudged) + "/" + std::to_string(counts.pairsTotal) +
             " judged, " + detail;
  return detail;
}

void drawMatrix(Canvas& canvas, const LandmarkJudgements& landmark, const MatrixLayout& layout,
                int system, int slot, double left, double top, const std::string& rater) {
  const size_t n = landmark.imageNames.size();
  const double side = n * layout.cell;
  const double slot_ = slotWidth(layout, n);
  const double matrixLeft = left + layout.labelWidth + labelGap + slot * (slot_ + matrixGap);
  const double matrixTop = top + captionHeight + axisTitleHeight + layout.labelHeight + labelGap;
  canvas.drawText(figureLabel(landmark.systems[system] + (rater.empty() ? "" : " · " + rater), slot_,
                              bodyStyle),
                  matrixLeft, top + 8, bodyStyle);
  canvas.drawText(figureLabel(captionDetail(landmark, system), slot_, smallStyle), matrixLeft,
           top + 18.5, smallStyle);
  canvas.drawText("column image", matrixLeft + side / 2, top + captionHeight + 6, axisStyle,
           TextAlign::centre);
  // The row labels' own heading, level with the column labels' foot.
  if (slot == 0)
    canvas.drawText(rowAxisTitle, matrixLeft - labelGap, matrixTop - labelGap, axisStyle,
             TextAlign::right);
  const double labelShift = layout.cell / 2 + layout.label.size * 0.35;
  for (size_t i = 0; i < n; ++i) {
    const std::string label = figureLabel(landmark.imageNames[i], maxLabelWidth, layout.label);
    canvas.drawText(label, matrixLeft + i * layout.cell + labelShift, matrixTop - labelGap,
             layout.label, TextAlign::left, 90);
    if (slot == 0)
      canvas.drawText(label, matrixLeft - labelGap, matrixTop + i * layout.cell + labelShift,
               layout.label, TextAlign::right);
  }
  // One path per colour rather than per cell keeps the PDF and SVG small.
  const std::optional<AnswerMatrix>& answers = landmark.answers[system];
  const double inset = layout.cell > 6 ? 0.5 : 0.2;
  for (const auto& [answer, colour] : {std::pair{Answer::match, matchColour},
                                       std::pair{Answer::mismatch, mismatchColour},
                                       std::pair{Answer::unjudged, unjudgedColour}}) {
    std::vector<Rectangle> cells;
    for (size_t row = 0; row < n; ++row)
      for (size_t column = 0; column < n; ++column)
        if ((answers ? (*answers)[row][column] : Answer::unjudged) == answer)
          cells.push_back({matrixLeft + column * layout.cell + inset,
                           matrixTop + row * layout.cell + inset, layout.cell - 2 * inset,
                           layout.cell - 2 * inset});
    canvas.fillRectangles(cells, colour);
  }
  strokeRectangle(canvas, matrixLeft, matrixTop, side, side, grey, 0.5);
}

}  // namespace

double matrixLineHeight(const MatrixLayout& layout, size_t imageCount) {
  return captionHeight + axisTitleHeight + layout.labelHeight + labelGap +
         imageCount * layout.cell + lineGap;
}

double matrixLineWidth(const MatrixLayout& layout, size_t imageCount) {
  return layout.labelWidth + labelGap + layout.perLine * slotWidth(layout, imageCount) +
         (layout.perLine - 1) * matrixGap;
}

MatrixLayout layOutMatrices(const LandmarkJudgements& landmark, double width, double height,
                            bool oneLine) {
  const size_t n = std::max<size_t>(landmark.imageNames.size(), 1);
  MatrixLayout best;
  bool bestFits = false;
  // All of a landmark's matrices on one line, else two or one per line.
  const int systemCount = static_cast<int>(landmark.systems.size());
  std::vector<int> perLineChoices = {systemCount};
  for (int fewer : {2, 1})
    if (fewer < systemCount) perLineChoices.push_back(fewer);
  for (int perLine : perLineChoices) {
    if (oneLine && perLine < systemCount) break;
    MatrixLayout layout;
    layout.perLine = perLine;
    layout.label = TextStyle{maxLabelFont, false, black};
    // The labels' width depends on their font, and the font on the cells.
    for (int pass = 0; pass < 2; ++pass) {
      measureLabels(layout, landmark);
      const double byWidth =
          (width - layout.labelWidth - labelGap - (perLine - 1) * matrixGap) / (perLine * n);
      layout.cell = maxCell;
      const double byHeight =
          (height - sectionHeadingHeight - (matrixLineHeight(layout, n) - n * layout.cell)) / n;
      layout.cell = std::min({maxCell, byWidth, byHeight});
      layout.label.size = labelFontFor(layout.cell);
    }
    measureLabels(layout, landmark);  // at the font the labels are drawn in
    const int lines = (systemCount + perLine - 1) / perLine;
    if (perLine == systemCount &&
        sectionHeadingHeight + matrixLineHeight(layout, n) > height / 2)
      packTwoInHeight(layout, landmark, n, height);
    const double sectionHeight = sectionHeadingHeight + lines * matrixLineHeight(layout, n);
    const bool fits = sectionHeight <= height && layout.cell >= comfortableCell;
    if (perLine == systemCount || (fits && !bestFits) ||
        (fits == bestFits && layout.cell > best.cell)) {
      best = layout;
      bestFits = fits;
    }
  }
  return best;
}

void drawMatrixLine(Canvas& canvas, const LandmarkJudgements& landmark, const MatrixLayout& layout,
                    int firstSystem, double left, double top, const std::string& rater) {
  const int end = std::min(firstSystem + layout.perLine, static_cast<int>(landmark.systems.size()));
  for (int system = firstSystem; system < end; ++system)
    drawMatrix(canvas, landmark, layout, system, system - firstSystem, left, top, rater);
}
