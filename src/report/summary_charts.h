#pragma once

#include <vector>

#include "report/evidence_summary.h"
#include "report/figure_canvas.h"
#include "report/rater_comparison.h"
#include "report/report_writer.h"

// The charts of the report's first page, each in a box of the page (points).
struct ChartBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The width a chart of systemCount systems needs to keep its labels apart.
double shareBarsWidth(size_t raterCount, int systemCount);
double verdictEvidenceWidth(size_t raterCount, int systemCount);
double raterAgreementWidth(size_t raterCount);

// Per system a bar per rater, side by side: the share of the pairs of
// distinct images judged a match over all landmarks, its cluster bootstrap
// 95% interval as a whisker and the macro average over landmarks as a
// diamond; under each bar its k/n and, with several raters, the rater.
void drawShareBars(Canvas& canvas, const std::vector<RaterSummary>& summaries, const ChartBox& box);

// Per system, verdict and rater a bar of the answered pairs of distinct
// images split by the verification rule: verified, ratio reached with too
// few inliers, ratio short, no homography.
void drawVerdictEvidence(Canvas& canvas, const std::vector<RaterEvidence>& evidence,
                         const VerificationRule& rule, const ChartBox& box);

// A table per system and over all systems: percent agreement, Cohen's kappa
// (two raters only), Fleiss' kappa and Krippendorff's alpha, each with its
// cluster bootstrap interval and the items it counted.
void drawRaterAgreement(Canvas& canvas, const std::vector<AgreementRow>& agreement,
                        size_t raterCount, const ChartBox& box);

// How many systems a summary covers: one row over all landmarks each.
int systemCountOf(const RaterSummary& summary);

// The rows of a summary over all landmarks, by system.
const SummaryRow& overallRow(const RaterSummary& summary, int system);
