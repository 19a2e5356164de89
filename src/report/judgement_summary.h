#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/cluster_bootstrap.h"
#include "report/judgements.h"
#include "report/wilson_interval.h"

// How often a system's answers said "match", counted three ways: over all
// judged ordered pairs; over the pairs of two distinct images, since an
// image against itself is nearly always a match; and over the unordered
// pairs {a, b} of distinct images whose two orders were both judged, whether
// (a, b) and (b, a) got the same answer. Unjudged cells count only in
// pairsTotal.
struct JudgementCounts {
  long pairsTotal = 0;  // n x n for n images, judged or not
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
  // Wilson 95% intervals of share and distinctShare.
  std::optional<ShareInterval> shareInterval() const;
  std::optional<ShareInterval> distinctShareInterval() const;
};

JudgementCounts countJudgements(const AnswerMatrix& answers);

// One line of the summary: a system on one landmark, or a system over all
// landmarks (counts pooled over the landmarks that have answers of it).
struct SummaryRow {
  bool overAllLandmarks = false;
  std::string landmark;  // empty for the rows over all landmarks
  int system = 0;        // system index (see LandmarkJudgements::systems)
  std::string systemName;
  // Over all landmarks: complete when every landmark's block is, partial
  // when some answers are known, else not started or missing.
  BlockStatus status = BlockStatus::missing;
  std::optional<JudgementCounts> counts;  // empty: no answer known
  // n x n for each landmark of the row with n known images, judged or not,
  // landmarks not started included (so a partial rater shows as partial).
  long pairsTotal = 0;
  // Over all landmarks only: the mean of the landmarks' shares over
  // distinct images, each landmark weighing the same whatever its size,
  // and how many landmarks had such a share.
  std::optional<double> macroDistinctShare;
  long landmarksAveraged = 0;
  // Over all landmarks only: cluster bootstrap 95% intervals (landmarks
  // resampled, see cluster_bootstrap.h) of the pooled share, the pooled
  // share over distinct images and the macro average.
  std::optional<ShareInterval> shareCluster;
  std::optional<ShareInterval> distinctShareCluster;
  std::optional<ShareInterval> macroDistinctShareCluster;
};

// Per landmark, its systems in index order; then the systems over all
// landmarks.
std::vector<SummaryRow> summarizeJudgements(const std::vector<LandmarkJudgements>& landmarks,
                                            const BootstrapPlan& plan = defaultBootstrap);
