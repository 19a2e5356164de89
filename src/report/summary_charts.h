#pragma once

#include <cairo.h>

#include <vector>

#include "report/evidence_summary.h"
#include "report/rater_comparison.h"
#include "report/report_writer.h"

// The charts on the figure's first page, each in a box of the page (points).
struct ChartBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Per system and rater, the share of the pairs of distinct images judged a
// match over all landmarks as a bar, its Wilson 95% interval as a whisker
// and the macro average over landmarks as a diamond.
void drawShareBars(cairo_t* cairo, const std::vector<RaterSummary>& summaries, const ChartBox& box);

// Per system, the homography inlier ratio of every answered pair of distinct
// images, in a strip for the pairs judged a match and one for those judged a
// mismatch, with the rule's ratio as a dashed line.
void drawVerdictEvidence(cairo_t* cairo, const std::vector<RaterEvidence>& evidence,
                         const VerificationRule& rule, const ChartBox& box);

// A table per system and over all systems: items, percent agreement, Cohen's
// kappa (two raters only), Fleiss' kappa and Krippendorff's alpha.
void drawRaterAgreement(cairo_t* cairo, const std::vector<AgreementRow>& agreement,
                        size_t raterCount, const ChartBox& box);
