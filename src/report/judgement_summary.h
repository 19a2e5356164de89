#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/judgements.h"

// How often a system's answers said "match", counted three ways: over all
// ordered pairs; over the pairs of two distinct images, since an image
// against itself is nearly always a match; and over the unordered pairs
// {a, b} of distinct images, whether (a, b) and (b, a) got the same answer.
struct JudgementCounts {
  long pairsJudged = 0;
  long pairsMatched = 0;
  long distinctPairsJudged = 0;
  long distinctPairsMatched = 0;
  long symmetricPairs = 0;
  long symmetricPairsAgreeing = 0;

  JudgementCounts& operator+=(const JudgementCounts& other);

  // Each share lies in [0, 1]; empty when nothing was counted (a landmark
  // with one image has no distinct pairs).
  std::optional<double> share() const;
  std::optional<double> distinctShare() const;
  std::optional<double> symmetryAgreement() const;
};

JudgementCounts countJudgements(const AnswerMatrix& answers);

// One line of the summary: a system on one landmark, or a system over all
// landmarks (counts pooled over the landmarks that have its block).
struct SummaryRow {
  bool overAllLandmarks = false;
  std::string landmark;                   // empty for the rows over all landmarks
  int system = 0;                         // feature system index
  std::optional<JudgementCounts> counts;  // empty: the block is missing (everywhere)
};

// Per landmark, its four systems in index order; then the four systems over
// all landmarks.
std::vector<SummaryRow> summarizeJudgements(const std::vector<LandmarkJudgements>& landmarks);
