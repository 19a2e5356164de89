/*
 * Paints the summary into one BGR picture in two passes. layOut measures the labels, fixes each
 * section's offsets and the chart's place, and so finds the picture's size; the draw functions
 * then read that PictureLayout and paint into a picture allocated to fit. Measuring and drawing
 * must shorten names with the same width and style, or labels would outgrow the space kept for
 * them. Sections belong to landmarks by index. summaryPictureCell runs the layout alone, so its
 * rectangles agree with the painted cells.
 */
#include "report/summary_picture.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <opencv2/imgproc.hpp>
#include <sstream>

namespace {

// Sizes in pixels.
constexpr int margin = 20;
// Also the thickness of the strip an upward column label is painted on, so a line in labelStyle
// has to fit in it.
constexpr int cellSize = 22;
constexpr int cellInset = 1;        // white seam between neighbouring cells
constexpr int panelGap = 28;        // between the matrices of one landmark
constexpr int minPanelWidth = 120;  // room for a matrix's caption however few its images
constexpr int maxLabelWidth = 200;  // image names beyond it are cut short
constexpr int labelPad = 6;
constexpr int titleHeight = 40;
constexpr int legendHeight = 34;
constexpr int headingHeight = 34;
constexpr int lineHeight = 22;
constexpr int sectionGap = 16;
constexpr int swatchSize = 14;
constexpr int swatchGap = 8;
constexpr int legendItemGap = 28;
// Stands for 0 to 100%: a grid step of 25% is 40 pixels.
constexpr int plotHeight = 160;
constexpr int barWidth = 64;
constexpr int barGap = 36;
constexpr int axisLabelWidth = 48;
// Divides 100, so the last grid line falls on 100%.
constexpr int gridStepPercent = 25;
constexpr int percentDecimals = 1;

// Both values affect the measured size, so a text has to be measured and drawn in the same style.
struct TextStyle {
  double scale;
  int thickness;
};
constexpr TextStyle labelStyle{0.45, 1};
constexpr TextStyle headingStyle{0.6, 1};
constexpr TextStyle titleStyle{0.75, 2};
const int font = cv::FONT_HERSHEY_SIMPLEX;
// Plain ASCII, because fitted appends it after drawable has already run.
const std::string ellipsis = "...";

const cv::Scalar background(255, 255, 255);
const cv::Scalar textColour(30, 30, 30);
const cv::Scalar frameColour(120, 120, 120);
const cv::Scalar gridColour(220, 220, 220);

// The Hershey font draws ASCII only: one "?" per other character (a UTF-8
// sequence counts once) and per control character.
std::string drawable(const std::string& text) {
  std::string ascii;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The two bytes C3 A9 of an accented e: C3 becomes "?" below and A9 is skipped here, so one
    // "?" remains.
    if ((byte & 0xC0) == 0x80) continue;  // continuation of a UTF-8 sequence
    ascii += byte >= 0x20 && byte < 0x7f ? c : '?';
  }
  return ascii;
}

// Measures the text exactly as given; image names go through fitted first, so that the width is
// that of the characters drawn.
int textWidth(const std::string& text, TextStyle style) {
  int baseline = 0;
  return cv::getTextSize(text, font, style.scale, style.thickness, &baseline).width;
}

// The baseline that centres capital letters vertically in [top, top + height).
int baselineIn(int top, int height, TextStyle style) {
  int baseline = 0;
  const int capHeight = cv::getTextSize("H", font, style.scale, style.thickness, &baseline).height;
  // With a height of 22 and capitals 10 high the baseline lies 16 below top, leaving 6 pixels
  // above the letters and 6 below.
  return top + (height + capHeight) / 2;
}

// text made drawable and, when wider than maxWidth, cut short with "...".
std::string fitted(const std::string& text, int maxWidth, TextStyle style) {
  // ASCII from here on, so one byte is one character and substr cannot split one.
  const std::string shown = drawable(text);
  if (textWidth(shown, style) <= maxWidth) return shown;
  // The longest prefix that fits with the ellipsis; widths grow with length.
  size_t fits = 0;
  // Bisection: tooLong is a length known not to fit, fits one that does, or 0 untried. If 5 of 8
  // characters fit, it tries 4 (fits), 6 (too long) and 5 (fits), then stops at 5.
  size_t tooLong = shown.size();
  while (tooLong - fits > 1) {
    const size_t length = (fits + tooLong) / 2;
    if (textWidth(shown.substr(0, length) + ellipsis, style) <= maxWidth)
      fits = length;
    else
      tooLong = length;
  }
  // If not even one character fits beside the ellipsis, fits is still 0 and "..." is returned
  // alone, whatever its own width.
  return shown.substr(0, fits) + ellipsis;
}

// The point is the left end of the baseline, not a top corner; callers get its y from baselineIn
// or work it out from a bar's top.
void drawText(cv::Mat& picture, const std::string& text, cv::Point baselineLeft, TextStyle style) {
  cv::putText(picture, text, baselineLeft, font, style.scale, textColour, style.thickness,
              cv::LINE_AA);
}

// Nothing is shortened here: a text wider than its bar runs over both sides alike.
void drawCentredText(cv::Mat& picture, const std::string& text, int centreX, int baseline,
                     TextStyle style) {
  drawText(picture, text, {centreX - textWidth(text, style) / 2, baseline}, style);
}

// Text read from bottom to top, ending at bottom, centred on centreX.
void drawUpwardText(cv::Mat& picture, const std::string& text, int centreX, int bottom,
                    TextStyle style) {
  const int width = textWidth(text, style);
  // An empty name would make a strip without pixels, which cannot be rotated.
  if (width == 0) return;
  cv::Mat strip(cellSize, width, CV_8UC3, background);
  drawText(strip, text, {0, baselineIn(0, cellSize, style)}, style);
  cv::Mat upward;
  cv::rotate(strip, upward, cv::ROTATE_90_COUNTERCLOCKWISE);
  // Turned, the strip is cellSize wide and width high. The target has to lie inside the picture;
  // layOut sees to that by keeping the widest label plus labelPad free above each matrix.
  upward.copyTo(picture(cv::Rect(centreX - cellSize / 2, bottom - width, cellSize, width)));
}

// Takes a share from 0 to 1: 0.6667 becomes "66.7%".
std::string percent(double share) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(percentDecimals) << share * 100 << '%';
  return text.str();
}

// Offsets are in pixels from the picture's top. bottom includes the gap after the section and is
// the next one's top; imageCount is the number of rows and of columns in each matrix.
struct SectionLayout {
  int top = 0;
  int matrixTop = 0;
  int panelWidth = 0;
  int imageCount = 0;
  int bottom = 0;
};

// rowLabelWidth is the same for all sections, so their first matrices start at one x; the later
// ones shift with each section's panelWidth.
struct PictureLayout {
  int rowLabelWidth = 0;
  std::vector<SectionLayout> sections;
  int chartTop = 0;
  int chartWidth = 0;
  int width = 0;
  int height = 0;

  // With rowLabelWidth 80 and panelWidth 120, system 2 starts at 20 + 80 + 2 * (120 + 28) = 396.
  int panelLeft(const SectionLayout& section, int system) const {
    return margin + rowLabelWidth + system * (section.panelWidth + panelGap);
  }
  int sectionRight(const SectionLayout& section) const {
    return panelLeft(section, featureSystemCount - 1) + section.panelWidth;
  }
  // The full grid square, seam included; drawMatrix fills a smaller one inside it. row and column
  // have to be below the section's image count, which is not checked.
  cv::Rect cell(const SectionLayout& section, int system, size_t row, size_t column) const {
    return {panelLeft(section, system) + static_cast<int>(column) * cellSize,
            section.matrixTop + static_cast<int>(row) * cellSize, cellSize, cellSize};
  }
};

// Measures the shortened names, as they will be drawn; 0 when there are none.
int widestLabel(const std::vector<std::string>& names) {
  int widest = 0;
  for (const std::string& name : names)
    widest = std::max(widest, textWidth(fitted(name, maxLabelWidth, labelStyle), labelStyle));
  return widest;
}

// Every landmark section: heading, system names, column labels, matrix,
// captions. Then the bar chart.
PictureLayout layOut(const std::vector<LandmarkJudgements>& landmarks) {
  PictureLayout layout;
  // Needs a pass of its own: the width is a maximum over all landmarks, and sectionRight in the
  // next loop already depends on it.
  for (const LandmarkJudgements& landmark : landmarks)
    layout.rowLabelWidth =
        std::max(layout.rowLabelWidth, widestLabel(landmark.imageNames) + labelPad);

  int top = titleHeight + legendHeight;
  for (const LandmarkJudgements& landmark : landmarks) {
    SectionLayout section;
    section.top = top;
    section.imageCount = static_cast<int>(landmark.imageNames.size());
    // Column labels are written upwards, so the widest one sets the height to keep free.
    const int columnLabelHeight =
        section.imageCount > 0 ? widestLabel(landmark.imageNames) + labelPad : 0;
    // For a section at top 74 with 5 images and a widest label of 60, matrixTop is 74 + 34 + 22 +
    // 66 = 196 and bottom is 196 + 110 + 22 + 16 = 344.
    section.matrixTop = top + headingHeight + lineHeight + columnLabelHeight;
    // Three images need only 66 pixels and get 120; six need 132 and set the width themselves.
    section.panelWidth = std::max(section.imageCount * cellSize, minPanelWidth);
    section.bottom = section.matrixTop + section.imageCount * cellSize + lineHeight + sectionGap;
    top = section.bottom;
    layout.width = std::max(layout.width, layout.sectionRight(section) + margin);
    layout.sections.push_back(section);
  }

  layout.chartTop = top;
  // One gap before each bar and one after the last; drawBarChart places its bars by the same sum.
  layout.chartWidth =
      margin + axisLabelWidth + featureSystemCount * (barGap + barWidth) + barGap + margin;
  layout.width = std::max(layout.width, layout.chartWidth);
  // The line above the plot holds the percentage over a full bar, the two below it the system name
  // and the pair count.
  layout.height =
      layout.chartTop + headingHeight + lineHeight + plotHeight + 2 * lineHeight + margin;
  return layout;
}

void drawLegend(cv::Mat& picture, int top) {
  const std::vector<std::pair<cv::Vec3b, std::string>> items = {
      {matchColour, "match (1)"},
      {mismatchColour, "mismatch (0)"},
      {missingColour, "missing (no block)"}};
  // Moves right by each item's measured width, so a longer label pushes the later items along.
  int x = margin;
  for (const auto& [colour, label] : items) {
    const int swatchTop = top + (legendHeight - swatchSize) / 2;
    cv::rectangle(picture, cv::Rect(x, swatchTop, swatchSize, swatchSize), cv::Scalar(colour),
                  cv::FILLED);
    cv::rectangle(picture, cv::Rect(x, swatchTop, swatchSize, swatchSize), frameColour, 1);
    x += swatchSize + swatchGap;
    drawText(picture, label, {x, baselineIn(top, legendHeight, labelStyle)}, labelStyle);
    x += textWidth(label, labelStyle) + legendItemGap;
  }
}

std::string caption(const std::optional<AnswerMatrix>& answers) {
  if (!answers) return "missing";
  // A block that is there but whose share is empty reads "0.0% match"; only an absent block reads
  // "missing".
  return percent(countJudgements(*answers).share().value_or(0)) + " match";
}

std::string imageCount(int count) {
  return std::to_string(count) + (count == 1 ? " image" : " images");
}

// A system's name, its column labels, its n x n cells and its caption.
void drawMatrix(cv::Mat& picture, const PictureLayout& layout, const SectionLayout& section,
                const LandmarkJudgements& landmark, int system) {
  const int left = layout.panelLeft(section, system);
  const int n = section.imageCount;
  drawText(picture, featureSystemName(system),
           {left, baselineIn(section.top + headingHeight, lineHeight, labelStyle)}, labelStyle);
  // Labels end 3 pixels above the matrix; of the labelPad kept by layOut, 3 more stay free over
  // the longest one.
  for (int column = 0; column < n; ++column)
    drawUpwardText(picture, fitted(landmark.imageNames[column], maxLabelWidth, labelStyle),
                   left + column * cellSize + cellSize / 2, section.matrixTop - labelPad / 2,
                   labelStyle);

  const std::optional<AnswerMatrix>& answers = landmark.answers[system];
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) {
      // The test for a missing block comes first, since an empty optional must not be
      // dereferenced. Such a block still gets all its cells, in grey.
      const cv::Vec3b colour = !answers                  ? missingColour
                               : (*answers)[row][column] ? matchColour
                                                         : mismatchColour;
      const cv::Rect cell = layout.cell(section, system, row, column);
      // Leaves 20 of 22 pixels filled, so two neighbours are 2 white pixels apart.
      const cv::Rect inner(cell.x + cellInset, cell.y + cellInset, cell.width - 2 * cellInset,
                           cell.height - 2 * cellInset);
      cv::rectangle(picture, inner, cv::Scalar(colour), cv::FILLED);
    }
  }
  // The frame runs one pixel outside the cells and covers none of them. Without images it would be
  // a stray 2 x 2 box.
  if (n > 0)
    cv::rectangle(picture,
                  cv::Rect(left - 1, section.matrixTop - 1, n * cellSize + 2, n * cellSize + 2),
                  frameColour, 1);
  drawText(picture, caption(answers),
           {left, baselineIn(section.matrixTop + n * cellSize, lineHeight, labelStyle)},
           labelStyle);
}

// The landmark's heading, the row labels it shares among its matrices, and
// the matrices.
void drawSection(cv::Mat& picture, const PictureLayout& layout, const SectionLayout& section,
                 const LandmarkJudgements& landmark) {
  // Limited to the right edge of the last matrix. The end is what gets cut, so a very long name
  // takes the image count with it.
  const std::string heading = landmark.name + ".csv: " + imageCount(section.imageCount);
  drawText(picture, fitted(heading, layout.sectionRight(section) - margin, headingStyle),
           {margin, baselineIn(section.top, headingHeight, headingStyle)}, headingStyle);
  // Row labels are flush right, ending labelPad before the first matrix.
  const int labelRight = margin + layout.rowLabelWidth - labelPad;
  for (int row = 0; row < section.imageCount; ++row) {
    const std::string label = fitted(landmark.imageNames[row], maxLabelWidth, labelStyle);
    drawText(picture, label,
             {labelRight - textWidth(label, labelStyle),
              baselineIn(section.matrixTop + row * cellSize, cellSize, labelStyle)},
             labelStyle);
  }
  for (int system = 0; system < featureSystemCount; ++system)
    drawMatrix(picture, layout, section, landmark, system);
}

// Reads only the rows over all landmarks and places each bar by its system number, not by its
// order in summary. A system without such a row leaves its place empty.
void drawBarChart(cv::Mat& picture, const PictureLayout& layout,
                  const std::vector<SummaryRow>& summary) {
  drawText(picture, "Share of pairs judged a match, over all landmarks",
           {margin, baselineIn(layout.chartTop, headingHeight, headingStyle)}, headingStyle);
  const int plotTop = layout.chartTop + headingHeight + lineHeight;
  const int plotBottom = plotTop + plotHeight;
  const int axisX = margin + axisLabelWidth;
  const int plotRight = layout.chartWidth - margin;

  for (int gridPercent = 0; gridPercent <= 100; gridPercent += gridStepPercent) {
    // y grows downwards, hence the subtraction. Multiplying comes first, as 25 / 100 alone would
    // be 0 in integers.
    const int y = plotBottom - gridPercent * plotHeight / 100;
    cv::line(picture, {axisX, y}, {plotRight, y}, gridPercent == 0 ? frameColour : gridColour, 1);
    const std::string label = std::to_string(gridPercent) + "%";
    drawText(picture, label,
             {axisX - labelPad - textWidth(label, labelStyle),
              baselineIn(y - lineHeight / 2, lineHeight, labelStyle)},
             labelStyle);
  }
  cv::line(picture, {axisX, plotTop}, {axisX, plotBottom}, frameColour, 1);

  for (const SummaryRow& row : summary) {
    if (!row.overAllLandmarks) continue;
    // For system 2 this is 68 + 36 + 2 * 100 = 304, with the centre at 336.
    const int left = axisX + barGap + row.system * (barWidth + barGap);
    const int centreX = left + barWidth / 2;
    // Absent counts and an empty share both draw "missing"; the last line under the bar tells them
    // apart, "no block" against a number of pairs.
    const std::optional<double> share = row.counts ? row.counts->share() : std::nullopt;
    if (share) {
      // Rounded to whole pixels, so 0.628 is 100 high; the printed percentage comes from the
      // unrounded share.
      const int barHeight = static_cast<int>(std::lround(*share * plotHeight));
      cv::rectangle(picture, cv::Rect(left, plotBottom - barHeight, barWidth, barHeight),
                    cv::Scalar(matchColour), cv::FILLED);
      drawCentredText(picture, percent(*share), centreX, plotBottom - barHeight - labelPad,
                      labelStyle);
    } else {
      drawCentredText(picture, "missing", centreX, plotBottom - labelPad, labelStyle);
    }
    drawCentredText(picture, featureSystemName(row.system), centreX,
                    baselineIn(plotBottom, lineHeight, labelStyle), labelStyle);
    const std::string pairs =
        row.counts ? std::to_string(row.counts->pairsJudged) + " pairs" : "no block";
    drawCentredText(picture, pairs, centreX,
                    baselineIn(plotBottom + lineHeight, lineHeight, labelStyle), labelStyle);
  }
}

}  // namespace

cv::Mat drawSummaryPicture(const std::string& title,
                           const std::vector<LandmarkJudgements>& landmarks,
                           const std::vector<SummaryRow>& summary) {
  PictureLayout layout = layOut(landmarks);
  const std::string shownTitle = fitted(title, std::max(layout.width - 2 * margin, 0), titleStyle);
  // The white seams between cells are this background left unpainted.
  cv::Mat picture(layout.height, layout.width, CV_8UC3, background);
  drawText(picture, shownTitle, {margin, baselineIn(0, titleHeight, titleStyle)}, titleStyle);
  drawLegend(picture, titleHeight);
  for (size_t i = 0; i < landmarks.size(); ++i)
    drawSection(picture, layout, layout.sections[i], landmarks[i]);
  drawBarChart(picture, layout, summary);
  return picture;
}

// Repeats the whole layout, measuring every name again, on each call. landmarks must be those that
// were drawn, since any of them can move the others; a landmark index out of range throws
// std::out_of_range.
cv::Rect summaryPictureCell(const std::vector<LandmarkJudgements>& landmarks, size_t landmark,
                            int system, size_t row, size_t column) {
  const PictureLayout layout = layOut(landmarks);
  return layout.cell(layout.sections.at(landmark), system, row, column);
}
