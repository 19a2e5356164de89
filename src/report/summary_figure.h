#pragma once

#include <string>
#include <vector>

#include "report/evidence_summary.h"
#include "report/figure_canvas.h"
#include "report/rater_comparison.h"
#include "report/report_writer.h"

// summary.pdf, summary.svg and summary.png: one design, A4 landscape pages.
//
// The first page opens with the title, the legend and the bar chart: per
// system (and rater) the share of the pairs of distinct images judged a
// match, pooled over the landmarks, with its Wilson 95% interval as an
// error bar and the macro average over landmarks as a diamond. Beside it,
// with several raters, a table of their agreement and, with evidence, the
// inlier ratio of each answered pair against its verdict. Then come the
// answer matrices: per landmark (and rater) one matrix per system, row
// (query) images down the left, column images above, a cell per ordered
// pair. Matrices shrink with the image count and wrap onto further lines and
// pages rather than below a legible size; long image names are shortened in
// the middle.
struct SummaryFigureInput {
  std::string title;
  const std::vector<RaterResults>* raters = nullptr;
  const std::vector<RaterSummary>* summaries = nullptr;   // by rater
  const std::vector<AgreementRow>* agreement = nullptr;   // empty with one rater
  const std::vector<RaterEvidence>* evidence = nullptr;   // raters with evidence.csv
  VerificationRule rule;
};

struct SummaryFigure {
  FigureFiles files;
  int pageCount = 0;
};

SummaryFigure drawSummaryFigure(const SummaryFigureInput& input);
