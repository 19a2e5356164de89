#pragma once

#include <string>
#include <vector>

#include "report/report_writer.h"

// figure.pdf, figure.svg and figure.png: the figure for a paper, one
// column wide (8.5 cm) and as tall as it needs, with every text at 7 pt or
// more at that size, and a margin of a few points only, since the page
// around it is the paper's.
//
// (a) Per system and rater the share of the pairs of distinct images judged
//     a match, pooled over the landmarks (dot), with its cluster bootstrap
//     95% interval (line) and the mean of the landmarks' shares (open
//     diamond), and the figures as text.
// (b) A heat map of the share per landmark (rows) and system (columns; with
//     several raters a sub-column per rater, in the order of (a)), on the
//     viridis ramp with its key; light grey where a block has no answers.
//     Rows stay legible (7 pt) up to 50 landmarks and more in one figure.
struct PaperFigure {
  std::string pdf;
  std::string svg;
  std::string png;  // 300 dots per inch, recorded in the file
  double widthPt = 0;
  double heightPt = 0;
};

// The data set is named by the paper's caption, not in the figure.
PaperFigure drawPaperFigure(const std::vector<RaterSummary>& summaries);

// png with its resolution recorded (a pHYs chunk after the header), so that
// a word processor or LaTeX places it at its size.
std::string withResolution(const std::string& png, double dotsPerInch);
