#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "report/judgement_summary.h"
#include "report/judgements.h"

// "summary.png": under a title and a colour legend, one section per
// landmark with its four answer matrices side by side (row images down the
// left, column images written upwards above each matrix, a cell per ordered
// pair), then a bar chart of each system's share of matches over all
// landmarks. Cells have a fixed size, so the picture grows with the image
// counts; names longer than a fixed width are cut short with "..." so that
// they cannot push the matrices apart. Text is drawn in OpenCV's Hershey
// font, which knows ASCII only: other characters appear as "?".

// BGR colours of the answer cells, chosen to stay apart for colour-blind
// readers too: blue, orange and light grey.
inline const cv::Vec3b matchColour(172, 102, 33);
inline const cv::Vec3b mismatchColour(1, 97, 230);
inline const cv::Vec3b missingColour(200, 200, 200);

// An 8-bit BGR picture.
cv::Mat drawSummaryPicture(const std::string& title,
                           const std::vector<LandmarkJudgements>& landmarks,
                           const std::vector<SummaryRow>& summary);

// Where drawSummaryPicture puts the cell of (row, column) in the matrix of
// system on landmarks[landmark]; for a missing block the cell it would have.
cv::Rect summaryPictureCell(const std::vector<LandmarkJudgements>& landmarks, size_t landmark,
                            int system, size_t row, size_t column);
