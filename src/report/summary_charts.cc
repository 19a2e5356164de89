#include "report/summary_charts.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "report/figure_style.h"

namespace {

constexpr double axisWidth = 34;    // left of a plot, for its labels and title
constexpr double plotTopGap = 22;   // above a plot, for the chart's heading
constexpr double plotFootGap = 30;  // below a plot, for the system names

// A value axis from 0 to 1 on [bottom, top], with grid lines and labels.
void drawValueAxis(cairo_t* cairo, double left, double right, double top, double bottom,
                   const std::string& title, bool asPercent) {
  for (int step = 0; step <= 4; ++step) {
    const double value = step / 4.0;
    const double y = bottom - value * (bottom - top);
    strokeLine(cairo, left, y, right, y, step == 0 ? grey : gridGrey, 0.5);
    drawText(cairo, asPercent ? percentLabel(value) : decimalLabel(value), left - 3, y + 2.3,
             axisStyle, TextAlign::right);
  }
  drawText(cairo, title, left - 26, (top + bottom) / 2, axisStyle, TextAlign::centre, 90);
}

// The systems of a summary: those of its rows over all landmarks, which
// come last, one per system.
int systemCountOf(const RaterSummary& summary) {
  return static_cast<int>(std::count_if(summary.rows.begin(), summary.rows.end(),
                                        [](const SummaryRow& row) { return row.overAllLandmarks; }));
}

const SummaryRow& overallRow(const RaterSummary& summary, int system) {
  return summary.rows[summary.rows.size() - systemCountOf(summary) + system];
}

void drawDiamond(cairo_t* cairo, double x, double y, double radius) {
  setColour(cairo, black);
  cairo_new_path(cairo);
  cairo_move_to(cairo, x, y - radius);
  cairo_line_to(cairo, x + radius, y);
  cairo_line_to(cairo, x, y + radius);
  cairo_line_to(cairo, x - radius, y);
  cairo_close_path(cairo);
  cairo_fill(cairo);
}

// The statistic over all raters (with two raters, the pair's).
const AgreementRow* overallAgreement(const std::vector<AgreementRow>& agreement, int system,
                                     const std::string& measure, size_t raterCount) {
  for (const AgreementRow& row : agreement)
    if (row.system == system && row.measure == measure && row.raters.size() == raterCount)
      return &row;
  return nullptr;
}

}  // namespace

void drawShareBars(cairo_t* cairo, const std::vector<RaterSummary>& summaries, const ChartBox& box) {
  drawText(cairo, "Pairs of distinct images judged a match", box.left, box.top + 8, headingStyle);
  const double plotLeft = box.left + axisWidth, plotRight = box.left + box.width - 4;
  const double plotTop = box.top + plotTopGap, plotBottom = box.top + box.height - plotFootGap;
  drawValueAxis(cairo, plotLeft, plotRight, plotTop, plotBottom, "share judged a match", true);
  const size_t raterCount = summaries.size();
  const int systemCount = systemCountOf(summaries.front());
  const double groupWidth = (plotRight - plotLeft) / systemCount;
  const double barWidth = std::min(28.0, groupWidth * 0.7 / raterCount);
  const double plotHeight = plotBottom - plotTop;
  for (int system = 0; system < systemCount; ++system) {
    const double groupCentre = plotLeft + (system + 0.5) * groupWidth;
    drawText(cairo, overallRow(summaries.front(), system).systemName, groupCentre, plotBottom + 10, bodyStyle,
             TextAlign::centre);
    for (size_t r = 0; r < raterCount; ++r) {
      const SummaryRow& row = overallRow(summaries[r], system);
      const double x = groupCentre + (r - raterCount / 2.0) * barWidth;
      const double centre = x + barWidth / 2;
      const std::optional<double> share = row.counts ? row.counts->distinctShare() : std::nullopt;
      if (!share) {
        drawText(cairo, "no answers", centre, plotBottom - 4, smallStyle, TextAlign::centre);
        continue;
      }
      fillRectangle(cairo, x + 1, plotBottom - *share * plotHeight, barWidth - 2,
                    *share * plotHeight,
                    raterCount > 1 ? raterColours[r % raterColours.size()] : matchColour);
      const ShareInterval interval = *row.counts->distinctShareInterval();
      const double low = plotBottom - interval.low * plotHeight;
      const double high = plotBottom - interval.high * plotHeight;
      strokeLine(cairo, centre, low, centre, high, black, 0.8);
      strokeLine(cairo, centre - 3, low, centre + 3, low, black, 0.8);
      strokeLine(cairo, centre - 3, high, centre + 3, high, black, 0.8);
      if (row.macroDistinctShare)
        drawDiamond(cairo, centre, plotBottom - *row.macroDistinctShare * plotHeight, 3);
      if (raterCount <= 2)
        drawText(cairo,
                 std::to_string(row.counts->distinctPairsMatched) + "/" +
                     std::to_string(row.counts->distinctPairsJudged),
                 centre, plotBottom + 19, smallStyle, TextAlign::centre);
    }
  }
  if (raterCount < 2) return;
  double x = plotLeft;
  for (size_t r = 0; r < raterCount; ++r) {
    fillRectangle(cairo, x, plotBottom + 23, 6, 6, raterColours[r % raterColours.size()]);
    const std::string name = figureLabel(summaries[r].rater, 80, smallStyle);
    drawText(cairo, name, x + 8, plotBottom + 29, smallStyle);
    x += 8 + textWidth(name, smallStyle) + 10;
  }
}

void drawVerdictEvidence(cairo_t* cairo, const std::vector<RaterEvidence>& evidence,
                         const VerificationRule& rule, const ChartBox& box) {
  std::ostringstream ruleText;
  ruleText << "verified: ratio at least " << rule.minInlierRatio << " with at least "
           << rule.minInliers << " inliers";
  drawText(cairo, "Homography inlier ratio against verdict", box.left, box.top + 8, headingStyle);
  drawText(cairo, figureLabel(ruleText.str(), box.width, smallStyle), box.left, box.top + 17,
           smallStyle);
  const double plotLeft = box.left + axisWidth, plotRight = box.left + box.width - 4;
  const double plotTop = box.top + plotTopGap, plotBottom = box.top + box.height - plotFootGap;
  const double plotHeight = plotBottom - plotTop;
  drawValueAxis(cairo, plotLeft, plotRight, plotTop, plotBottom, "inlier ratio", false);
  const double thresholdY = plotBottom - rule.minInlierRatio * plotHeight;
  cairo_save(cairo);
  const double dash[] = {3, 2};
  cairo_set_dash(cairo, dash, 2, 0);
  strokeLine(cairo, plotLeft, thresholdY, plotRight, thresholdY, grey, 0.6);
  cairo_restore(cairo);
  const std::vector<SystemEvidence>& systems = evidence.front().systems;
  const int systemCount = static_cast<int>(systems.size());
  const double groupWidth = (plotRight - plotLeft) / systemCount;
  for (int system = 0; system < systemCount; ++system) {
    const double groupLeft = plotLeft + system * groupWidth;
    drawText(cairo, systems[system].systemName, groupLeft + groupWidth / 2, plotBottom + 19,
             bodyStyle, TextAlign::centre);
    for (const bool isMatch : {true, false}) {
      const double centre = groupLeft + groupWidth * (isMatch ? 0.3 : 0.7);
      drawText(cairo, isMatch ? "match" : "mismatch", centre, plotBottom + 9, smallStyle,
               TextAlign::centre);
      setColour(cairo, isMatch ? matchColour : mismatchColour);
      size_t index = 0;
      for (const RaterEvidence& rater : evidence) {
        const SystemEvidence& pairs = rater.systems[system];
        for (double ratio : isMatch ? pairs.matchInlierRatios : pairs.mismatchInlierRatios) {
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

void drawRaterAgreement(cairo_t* cairo, const std::vector<AgreementRow>& agreement,
                        size_t raterCount, const ChartBox& box) {
  drawText(cairo, "Agreement between raters", box.left, box.top + 8, headingStyle);
  drawText(cairo, "pairs of distinct images; every statistic in agreement.csv", box.left,
           box.top + 17, smallStyle);
  const bool twoRaters = raterCount == 2;
  std::vector<std::string> measures = {"percent agreement"};
  if (twoRaters) measures.push_back("Cohen's kappa");
  measures.insert(measures.end(), {"Fleiss' kappa", "Krippendorff's alpha"});
  std::vector<std::string> titles = {"system", "items", "agreement"};
  if (twoRaters) titles.push_back("Cohen's κ");
  titles.insert(titles.end(), {"Fleiss' κ", "Krippendorff's α"});
  const double columnWidth = box.width / titles.size();
  double y = box.top + 34;
  for (size_t c = 0; c < titles.size(); ++c)
    drawText(cairo, titles[c], box.left + c * columnWidth, y, bodyStyle);
  strokeLine(cairo, box.left, y + 3, box.left + box.width, y + 3, grey, 0.5);
  std::vector<std::pair<int, std::string>> systems;  // those the rows name, then all
  for (const AgreementRow& row : agreement)
    if (row.system >= 0 && (systems.empty() || systems.back().first != row.system))
      systems.emplace_back(row.system, row.systemName);
  systems.emplace_back(-1, "all");
  for (const auto& [shown, name] : systems) {
    y += 14;
    std::vector<std::string> cells = {name};
    for (size_t m = 0; m < measures.size(); ++m) {
      const AgreementRow* row = overallAgreement(agreement, shown, measures[m], raterCount);
      if (m == 0) cells.push_back(row ? std::to_string(row->agreement.items) : "-");
      cells.push_back(!row || !row->agreement.value ? "-"
                      : m == 0                      ? percentLabel(*row->agreement.value, 1)
                                                    : decimalLabel(row->agreement.value));
    }
    for (size_t c = 0; c < cells.size(); ++c)
      drawText(cairo, cells[c], box.left + c * columnWidth, y, bodyStyle);
  }
}
