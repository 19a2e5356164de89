#pragma once

#include "report/figure_canvas.h"
#include "report/judgements.h"

// A landmark's answer matrices in the figure: one per system, the row
// (query) images down the left, the column images above, a cell per
// ordered pair. Cells are at most 16 pt; they shrink with the image count,
// and the four matrices of a landmark wrap onto two or four lines when that
// keeps them larger, as long as the landmark still fits a page or would not
// otherwise fall below a legible size.
struct MatrixLayout {
  int perLine = 4;         // matrices side by side
  double cell = 16;        // side of a cell, points
  TextStyle label;         // of the image names
  double labelWidth = 0;   // of the row labels with their heading
  double labelHeight = 0;  // of the column labels, written upwards
};

// The landmark's heading above its first line of matrices.
inline constexpr double sectionHeadingHeight = 16;

// The layout for a page area of width by height points; with oneLine, the
// four matrices side by side whatever their size.
MatrixLayout layOutMatrices(const LandmarkJudgements& landmark, double width, double height,
                            bool oneLine = false);

// One line of perLine matrices (with their captions and labels).
double matrixLineHeight(const MatrixLayout& layout, size_t imageCount);

// The width of a line of matrices, its row labels included.
double matrixLineWidth(const MatrixLayout& layout, size_t imageCount);

// Draws the line of matrices from firstSystem on, its top left corner at
// (left, top); a rater's name, when given, follows each system's name.
void drawMatrixLine(Canvas& canvas, const LandmarkJudgements& landmark, const MatrixLayout& layout,
                    int firstSystem, double left, double top, const std::string& rater);
