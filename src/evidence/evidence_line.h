#pragma once

#include <string>

#include "evidence/pair_evidence.h"

// The evidence on a pair in one short line for the window's evidence panel,
// the figures a judge looks at first leading:
//
//   H inliers 90/97 (93%), F 93, 3 px | GT correct 70/88/91 at 1/3/5 px,
//   corner error 1.2 px | filtered 97 of 120 matches | keypoints 412 x 398
//
// (one line on screen). A model not found reads "no H" or "no F"; a pair
// without ground truth "no GT".
std::string evidenceLine(const PairEvidence& evidence);
