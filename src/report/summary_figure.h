#pragma once

#include <string>
#include <vector>

#include "report/evidence_summary.h"
#include "report/figure_canvas.h"
#include "report/rater_comparison.h"
#include "report/report_writer.h"

// The report pages, summary.pdf, summary.svg and one PNG per page: A4
// landscape, for looking through a session's answers (the figure for a
// paper is paper_figure.h's).
//
// The first page opens with the title, the sessions, the legend and the
// charts: per system and rater the share of the pairs of distinct images
// judged a match, pooled over the landmarks, with its cluster bootstrap
// interval and the macro average; with several raters a table of their
// agreement; with evidence the verdicts against the homography. Then come
// the answer matrices, landmark by landmark and within a landmark rater by
// rater: one matrix per system, row (query) images down the left, column
// images above, a cell per ordered pair. Matrices shrink with the image
// count and wrap onto further lines and pages rather than below a legible
// size; long image names are shortened in the middle.
struct SummaryFigureInput {
  std::string title;     // the data set
  std::string sessions;  // the raters and their sessions, wrapped below the title
  const std::vector<RaterResults>* raters = nullptr;
  const std::vector<RaterSummary>* summaries = nullptr;   // by rater
  const std::vector<AgreementRow>* agreement = nullptr;   // empty with one rater
  const std::vector<RaterEvidence>* evidence = nullptr;   // raters with evidence.csv
  VerificationRule rule;
};

struct SummaryFigure {
  std::string pdf;
  std::string svg;
  std::vector<std::string> pagePngs;  // one per page
  int pageCount = 0;
};

SummaryFigure drawSummaryFigure(const SummaryFigureInput& input);

// The pages laid out, to be painted on any canvas; input must outlive them.
struct SummaryPages {
  int pageCount = 0;
  PagePainter paint;
};
SummaryPages layOutSummaryPages(const SummaryFigureInput& input);
