/*
 * Draws the three charts of the report's first page: match shares, verdicts split by the
 * homography check, and a table of rater agreement. A caller asks a width function how much room a
 * chart needs, then hands the draw function a box, which may be wider. Both bar charts reserve
 * space above the plot for headings and below it for labels, draw the axis in between and divide
 * the plot evenly among the systems. Heights are subtracted from the plot's bottom because y grows
 * down the page. The rows over all landmarks are found by their position at the end of a summary.
 */
#include "report/summary_charts.h"

#include <algorithm>
#include <sstream>

#include "report/figure_style.h"

namespace {

// The axis title has its baseline 26 points left of the plot and the value labels end 3 points
// left of it, so both must fit within these 34 points.
constexpr double axisWidth = 34;   // left of a plot, for its labels and title
constexpr double plotTopGap = 30;  // above a plot, for the chart's heading and key
constexpr double barSlot = 11;     // per bar and rotated label line, with a gap
constexpr double groupGap = 14;    // between systems
constexpr double systemLineHeight = 13;
constexpr double barLabelLength = 44;  // of the rotated labels under bars
constexpr double upwardLineGap = 8.5;  // between rotated lines side by side

// A value axis from 0 to 1 on [bottom, top], with grid lines and labels.
void drawValueAxis(Canvas& canvas, double left, double right, double top, double bottom,
                   const std::string& title, bool asPercent) {
  // Five lines, at 0, 0.25, 0.5, 0.75 and 1. With bottom 139 and top 30, the value 0.25 lands at y
  // = 139 - 0.25 * 109 = 111.75. The line at zero is darker, as the bars stand on it.
  for (int step = 0; step <= 4; ++step) {
    const double value = step / 4.0;
    const double y = bottom - value * (bottom - top);
    strokeLine(canvas, left, y, right, y, step == 0 ? grey : gridGrey, 0.5);
    canvas.drawText(asPercent ? percentLabel(value) : decimalLabel(value), left - 3, y + 2.3,
                    axisStyle, TextAlign::right);
  }
  canvas.drawText(title, left - 26, (top + bottom) / 2, axisStyle, TextAlign::centre, 90);
}

void drawDiamond(Canvas& canvas, double x, double y, double radius) {
  canvas.fillPolygon({{x, y - radius}, {x + radius, y}, {x, y + radius}, {x - radius, y}}, black);
}

// Here low and high are y positions on the canvas, so the caller must already have turned its
// shares into heights.
void drawWhisker(Canvas& canvas, double x, double low, double high) {
  strokeLine(canvas, x, low, x, high, black, 0.8);
  strokeLine(canvas, x - 2.5, low, x + 2.5, low, black, 0.8);
  strokeLine(canvas, x - 2.5, high, x + 2.5, high, black, 0.8);
}

// Labels written upwards side by side, hanging from y, centred on x.
void drawUpwardLabels(Canvas& canvas, const std::vector<std::string>& lines, double x, double y) {
  // Spreads the lines evenly about x: two lines start 4.25 points to the left and right of it, a
  // single line sits on x itself.
  const double first = x - (lines.size() - 1) * upwardLineGap / 2;
  // Text turned by 90 degrees has its letters to the left of its baseline, so the baseline moves
  // right by about a third of the type size to centre the line. Right alignment makes the text end
  // at y and hang below it.
  for (size_t l = 0; l < lines.size(); ++l)
    canvas.drawText(figureLabel(lines[l], barLabelLength, smallStyle),
                    first + l * upwardLineGap + smallStyle.size * 0.35, y, smallStyle,
                    TextAlign::right, 90);
}

// A key of swatches in one line from (left, baseline).
void drawKey(Canvas& canvas, const std::vector<std::pair<RgbColour, std::string>>& entries,
             double left, double baseline, double maxRight) {
  double x = left;
  for (const auto& [colour, label] : entries) {
    const double width = 7 + 3 + textWidth(label, smallStyle);
    // The first entry that would pass maxRight ends the key, and the entries after it are left out
    // too, so put the most important ones first.
    if (x + width > maxRight) break;
    fillRectangle(canvas, x, baseline - 6, 6, 6, colour);
    // A white swatch gets an outline, since its fill alone would not stand out from a blank page.
    if (colour.red == white.red && colour.green == white.green)
      strokeRectangle(canvas, x, baseline - 6, 6, 6, grey, 0.5);
    canvas.drawText(label, x + 9, baseline, smallStyle);
    x += width + 8;
  }
}

// The statistic over all raters (with two raters, the pair's).
const AgreementRow* overallAgreement(const std::vector<AgreementRow>& agreement, int system,
                                     const std::string& measure, size_t raterCount) {
  // Rows for a subset of the raters carry fewer names: with three raters, a row for one pair has
  // two and is passed over. The result points into agreement, so it is valid only while that
  // vector is unchanged.
  for (const AgreementRow& row : agreement)
    if (row.system == system && row.measure == measure && row.raters.size() == raterCount)
      return &row;
  // No such row is an expected outcome; the table then leaves the cell blank.
  return nullptr;
}

}  // namespace

int systemCountOf(const RaterSummary& summary) {
  // This count also tells overallRow where the closing rows begin, so the flag must be set on
  // exactly those rows.
  return static_cast<int>(std::count_if(summary.rows.begin(), summary.rows.end(),
                                        [](const SummaryRow& row) { return row.overAllLandmarks; }));
}

const SummaryRow& overallRow(const RaterSummary& summary, int system) {
  // Needs the rows over all landmarks to be the last ones, in system order. With 24 rows and 4
  // systems, system 1 is row 24 - 4 + 1 = 21. The system number is not checked against the count.
  return summary.rows[summary.rows.size() - systemCountOf(summary) + system];
}

// Three raters and four systems need 34 + 4 * (3 * 11 * 2 + 14) + 8 = 362 points; two raters come
// to 274 and get the minimum of 320.
double shareBarsWidth(size_t raterCount, int systemCount) {
  // A rater's bar carries two rotated lines, its name and k/n.
  // At least the width of the chart's note.
  return std::max(
      320.0, axisWidth +
                 systemCount * (raterCount * barSlot * (raterCount > 1 ? 2 : 1) + groupGap) +
                 8);
}

// Each system has a match half and a mismatch half, each with one slot per rater and a gap. Three
// raters and four systems need 34 + 4 * (66 + 28) + 8 = 418 points.
double verdictEvidenceWidth(size_t raterCount, int systemCount) {
  return std::max(400.0,
                  axisWidth + systemCount * (2 * raterCount * barSlot + 2 * groupGap) + 8);
}

// Two raters have a fourth column, for Cohen's kappa. After the 40 points for the system names,
// 400 leaves 90 per column and 330 leaves about 97 for each of three.
double raterAgreementWidth(size_t raterCount) { return raterCount == 2 ? 400 : 330; }

void drawShareBars(Canvas& canvas, const std::vector<RaterSummary>& summaries,
                   const ChartBox& box) {
  canvas.drawText("Pairs of distinct images judged a match", box.left, box.top + 9, headingStyle);
  canvas.drawText(figureLabel("pooled over landmarks; whisker: cluster bootstrap 95%; "
                              "diamond: landmark mean",
                              box.width, smallStyle),
                  box.left, box.top + 19, smallStyle);
  const size_t raterCount = summaries.size();
  const double plotLeft = box.left + axisWidth, plotRight = box.left + box.width - 4;
  // Room for the system name and the rotated labels, 61 points. The labels below hang from
  // plotBottom + systemLineHeight + 4, so the two sums must change together.
  const double footHeight = systemLineHeight + 4 + barLabelLength;
  const double plotTop = box.top + plotTopGap, plotBottom = box.top + box.height - footHeight;
  drawValueAxis(canvas, plotLeft, plotRight, plotTop, plotBottom, "share judged a match", true);
  // The first summary sets the number of systems and their names; the other summaries are read
  // with the same indices and so must cover the same systems in the same order.
  const int systemCount = systemCountOf(summaries.front());
  const double groupWidth = (plotRight - plotLeft) / systemCount;
  // The cap keeps a lone rater's bars from filling a wide group.
  const double barWidth = std::min(28.0, (groupWidth - groupGap) / raterCount);
  const double plotHeight = plotBottom - plotTop;
  for (int system = 0; system < systemCount; ++system) {
    const double groupCentre = plotLeft + (system + 0.5) * groupWidth;
    canvas.drawText(overallRow(summaries.front(), system).systemName, groupCentre, plotBottom + 9, bodyStyle,
                    TextAlign::centre);
    for (size_t r = 0; r < raterCount; ++r) {
      const SummaryRow& row = overallRow(summaries[r], system);
      // Centres the raters' bars as a set on the group: two bars 20 wide start at -20 and 0.
      // Dividing by 2.0 makes the subtraction floating point, which an unsigned r needs to go
      // below zero.
      const double x = groupCentre + (r - raterCount / 2.0) * barWidth;
      const double centre = x + barWidth / 2;
      std::vector<std::string> labels;
      if (raterCount > 1) labels.push_back(summaries[r].rater);
      // Empty when there are no counts or they yield no share. A share of zero is a value and
      // takes the normal path, with a bar of no height and a label such as 0/12.
      const std::optional<double> share = row.counts ? row.counts->distinctShare() : std::nullopt;
      if (!share) {
        // Upwards inside the bar's own place, so that it says whose it is.
        canvas.drawText("no answers", centre + smallStyle.size * 0.35, plotBottom - 3, smallStyle,
                        TextAlign::left, 90);
        labels.push_back("0/0");
        drawUpwardLabels(canvas, labels, centre, plotBottom + systemLineHeight + 4);
        continue;
      }
      fillRectangle(canvas, x + 1, plotBottom - *share * plotHeight, barWidth - 2,
                    *share * plotHeight, matchColour);
      // The whisker and the diamond are drawn after the bar so that it does not cover them, and
      // each is left out when its value is absent.
      if (row.distinctShareCluster)
        drawWhisker(canvas, centre, plotBottom - row.distinctShareCluster->low * plotHeight,
                    plotBottom - row.distinctShareCluster->high * plotHeight);
      if (row.macroDistinctShare)
        drawDiamond(canvas, centre, plotBottom - *row.macroDistinctShare * plotHeight, 2.5);
      // Counts are present here, because share was taken from them.
      labels.push_back(std::to_string(row.counts->distinctPairsMatched) + "/" +
                       std::to_string(row.counts->distinctPairsJudged));
      drawUpwardLabels(canvas, labels, centre, plotBottom + systemLineHeight + 4);
    }
  }
}

void drawVerdictEvidence(Canvas& canvas, const std::vector<RaterEvidence>& evidence,
                         const VerificationRule& rule, const ChartBox& box) {
  canvas.drawText(figureLabel("Verdicts against the homography", box.width, headingStyle), box.left,
                  box.top + 9, headingStyle);
  std::ostringstream verifiedText, fewText, lowText;
  verifiedText << "verified: ratio ≥ " << rule.minInlierRatio << ", ≥ " << rule.minInliers
               << " inliers";
  fewText << "ratio ≥ " << rule.minInlierRatio << ", < " << rule.minInliers << " inliers";
  lowText << "ratio < " << rule.minInlierRatio;
  // The order matches the stacking of the bars from the bottom up.
  drawKey(canvas,
          {{verifiedColour, verifiedText.str()},
           {tooFewInliersColour, fewText.str()},
           {lowRatioColour, lowText.str()},
           {white, "no homography"}},
          box.left, box.top + 20, box.left + box.width);
  const size_t raterCount = evidence.size();
  const double plotLeft = box.left + axisWidth, plotRight = box.left + box.width - 4;
  // The system name goes below the verdict names here, hence two lines. The raters' names need
  // more room only when there are several, and they hang from the same 2 * systemLineHeight + 6.
  const double footHeight = 2 * systemLineHeight + 6 + (raterCount > 1 ? barLabelLength : 0);
  const double plotTop = box.top + plotTopGap, plotBottom = box.top + box.height - footHeight;
  const double plotHeight = plotBottom - plotTop;
  drawValueAxis(canvas, plotLeft, plotRight, plotTop, plotBottom, "share of the pairs", true);
  // Evidence must not be empty. The first rater's systems set the groups, and the other raters'
  // are read by the same index.
  const std::vector<SystemEvidence>& systems = evidence.front().systems;
  const int systemCount = static_cast<int>(systems.size());
  const double groupWidth = (plotRight - plotLeft) / systemCount;
  const double verdictWidth = groupWidth / 2;
  const double barWidth = std::min(20.0, (verdictWidth - groupGap) / raterCount);
  for (int system = 0; system < systemCount; ++system) {
    const double groupLeft = plotLeft + system * groupWidth;
    canvas.drawText(systems[system].systemName, groupLeft + groupWidth / 2,
                    plotBottom + 2 * systemLineHeight, bodyStyle, TextAlign::centre);
    for (const bool isMatch : {true, false}) {
      // The centres of the left and right halves of the group.
      const double centre = groupLeft + verdictWidth * (isMatch ? 0.5 : 1.5);
      const TextStyle verdictStyle{smallStyle.size, false, isMatch ? matchColour : mismatchColour};
      const std::string verdict = isMatch ? "match" : "mismatch";
      canvas.drawText(figureLabel(verdict, verdictWidth - 2, verdictStyle), centre,
                      plotBottom + systemLineHeight - 2, verdictStyle, TextAlign::centre);
      for (size_t r = 0; r < raterCount; ++r) {
        const VerdictEvidence& pairs =
            isMatch ? evidence[r].systems[system].match : evidence[r].systems[system].mismatch;
        const double x = centre + (r - raterCount / 2.0) * barWidth;
        // Drawn before the test for no pairs, so a rater without any still has a name under the
        // empty place.
        if (raterCount > 1)
          drawUpwardLabels(canvas, {evidence[r].rater}, x + barWidth / 2,
                           plotBottom + 2 * systemLineHeight + 6);
        if (pairs.pairs == 0) continue;
        // What the other three counts leave over: 10 pairs with 4 verified, 2 with too few inliers
        // and 1 without a homography leave 3.
        const long lowRatio =
            pairs.pairs - pairs.verified - pairs.tooFewInliers - pairs.withoutModel;
        double bottom = plotBottom;
        // Stacks the parts upwards, each starting where the last ended. Since the four counts add
        // up to pairs.pairs, the stack fills the whole plot height.
        for (const auto& [count, colour] :
             {std::pair{pairs.verified, verifiedColour},
              std::pair{pairs.tooFewInliers, tooFewInliersColour},
              std::pair{lowRatio, lowRatioColour}, std::pair{pairs.withoutModel, white}}) {
          // plotHeight comes first so that the division is in floating point; dividing the two
          // counts first would give zero for most parts.
          const double height = plotHeight * count / pairs.pairs;
          fillRectangle(canvas, x + 1, bottom - height, barWidth - 2, height, colour);
          bottom -= height;
        }
        // The outline makes the white part for pairs without a homography visible at the top of
        // the bar.
        strokeRectangle(canvas, x + 1, plotTop, barWidth - 2, plotHeight, grey, 0.4);
      }
    }
  }
}

void drawRaterAgreement(Canvas& canvas, const std::vector<AgreementRow>& agreement,
                        size_t raterCount, const ChartBox& box) {
  canvas.drawText("Agreement between raters", box.left, box.top + 9, headingStyle);
  canvas.drawText(figureLabel("pairs of distinct images; [cluster bootstrap 95%], n items; all "
                              "in agreement.csv",
                              box.width, smallStyle),
                  box.left, box.top + 19, smallStyle);
  const bool twoRaters = raterCount == 2;
  // These strings are compared exactly with the measure of the agreement rows, and titles runs
  // parallel to them, so an entry must be added to both at the same place. Percent agreement has
  // to stay first, as column 0 is printed as a percentage.
  std::vector<std::string> measures = {"percent agreement"};
  std::vector<std::string> titles = {"all agree"};
  if (twoRaters) {
    measures.push_back("Cohen's kappa");
    titles.push_back("Cohen's κ");
  }
  measures.insert(measures.end(), {"Fleiss' kappa", "Krippendorff's alpha"});
  titles.insert(titles.end(), {"Fleiss' κ", "Krippendorff's α"});
  constexpr double systemColumn = 40;
  const double columnWidth = (box.width - systemColumn) / measures.size();
  double y = box.top + 36;
  canvas.drawText("system", box.left, y, bodyStyle);
  for (size_t c = 0; c < titles.size(); ++c)
    canvas.drawText(figureLabel(titles[c], columnWidth - 4, bodyStyle),
                    box.left + systemColumn + c * columnWidth, y, bodyStyle);
  strokeLine(canvas, box.left, y + 3, box.left + box.width, y + 3, grey, 0.5);
  std::vector<std::pair<int, std::string>> systems;  // those the rows name, then all
  // Compares with the last system only, so the rows of a system must stand together or it would be
  // listed twice. Negative numbers are skipped here, since the row over all systems is added last
  // as -1.
  for (const AgreementRow& row : agreement)
    if (row.system >= 0 && (systems.empty() || systems.back().first != row.system))
      systems.emplace_back(row.system, row.systemName);
  systems.emplace_back(-1, "all");
  for (const auto& [shown, name] : systems) {
    y += 13;
    canvas.drawText(name, box.left, y, bodyStyle);
    for (size_t m = 0; m < measures.size(); ++m) {
      const AgreementRow* row = overallAgreement(agreement, shown, measures[m], raterCount);
      const double x = box.left + systemColumn + m * columnWidth;
      // A missing row leaves the cell empty, while a row without a value shows "-" with its
      // interval label and item count.
      if (!row) continue;
      const bool percent = m == 0;
      const std::optional<double>& value = row->agreement.value;
      std::string cell = !value ? "-" : percent ? percentLabel(*value, 1) : decimalLabel(value);
      canvas.drawText(figureLabel(cell + " " + intervalLabel(row->cluster, percent),
                                  columnWidth - 4, bodyStyle),
                      x, y, bodyStyle);
      canvas.drawText("n " + std::to_string(row->agreement.items), x, y + 9.5, smallStyle);
    }
    // With the 13 points above, a system takes 22.5 points, so four systems and the closing row
    // end at 36 + 5 * 22.5 = 148.5 below the top of the box.
    y += 9.5;
  }
}
