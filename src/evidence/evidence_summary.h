#pragma once

#include <string>

#include "evidence/pair_evidence.h"

// The evidence on a pair in one line, for the window's evidence panel:
//
//   keypoints 412 x 398 | 120 matches, 97 filtered | homography 90 inliers
//   (93%), fundamental 93, at 3 px | ground truth 70 / 88 / 91 correct at
//   1 / 3 / 5 px, corners 1.2 px off
//
// (one line on screen). A model not found says "no homography"; a pair
// without ground truth says "no ground truth".
std::string evidenceSummary(const PairEvidence& evidence);
