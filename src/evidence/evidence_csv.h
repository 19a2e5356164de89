#pragma once

// The rows of evidence.csv, the geometric evidence beside every answer of a
// session (see README, "Output"). UTF-8 CSV as results/csv.h writes it
// (RFC 4180, lines ending in CR LF); the first line names the columns:
//
//   landmark,system,row_image,column_image,row_keypoints,column_keypoints,
//   ratio_matches,filtered_matches,ransac_threshold_px,homography_inliers,
//   fundamental_inliers,gt_correct_1px,gt_correct_3px,gt_correct_5px,
//   gt_corner_error_px,compute_ms,on_screen_ms,answer,taken_back
//
// (one line in the file). A cell without a value (no model, no ground
// truth) is empty. Decimals use '.', times 3 decimals.

#include <string>
#include <vector>

#include "evidence/pair_evidence.h"
#include "results/csv.h"

using CsvRow = std::vector<std::string>;

// The pair a row is about and the operator's answer.
struct AnsweredPair {
  std::string landmark;
  std::string system;
  std::string rowImage;     // image names: file names without extension
  std::string columnImage;
  bool isMatch = false;

  bool operator==(const AnsweredPair& other) const;
};

// Time the pair took, in milliseconds.
struct PairTimes {
  double computeMs = 0;   // computing it: features not cached, matches, filter, evidence
  double onScreenMs = 0;  // from being shown to the answer key
};

const CsvRow& evidenceHeader();

// The row of an answer, not taken back.
CsvRow evidenceRow(const AnsweredPair& pair, const PairEvidence& evidence, const PairTimes& times);

// The pair and answer a row holds; false when the row has the wrong number
// of cells or an answer other than 0 or 1.
bool answeredPairOfRow(const CsvRow& row, AnsweredPair& pair);

// Marks row as taken back (or not).
void setTakenBack(CsvRow& row, bool takenBack);
bool isTakenBack(const CsvRow& row);
