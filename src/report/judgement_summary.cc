#include "report/judgement_summary.h"

namespace {

std::optional<double> ratio(long part, long whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

// The status of a system over all landmarks from its landmarks' statuses.
BlockStatus pooledStatus(const std::vector<BlockStatus>& statuses) {
  bool anyAnswer = false, allComplete = !statuses.empty(), anyNotStarted = false;
  for (BlockStatus status : statuses) {
    anyAnswer |= status == BlockStatus::complete || status == BlockStatus::partial;
    allComplete &= status == BlockStatus::complete;
    anyNotStarted |= status == BlockStatus::notStarted;
  }
  if (allComplete) return BlockStatus::complete;
  if (anyAnswer) return BlockStatus::partial;
  return anyNotStarted ? BlockStatus::notStarted : BlockStatus::missing;
}

}  // namespace

JudgementCounts& JudgementCounts::operator+=(const JudgementCounts& other) {
  pairsTotal += other.pairsTotal;
  pairsJudged += other.pairsJudged;
  pairsMatched += other.pairsMatched;
  distinctPairsJudged += other.distinctPairsJudged;
  distinctPairsMatched += other.distinctPairsMatched;
  symmetricPairs += other.symmetricPairs;
  symmetricPairsAgreeing += other.symmetricPairsAgreeing;
  return *this;
}

std::optional<double> JudgementCounts::share() const { return ratio(pairsMatched, pairsJudged); }

std::optional<double> JudgementCounts::distinctShare() const {
  return ratio(distinctPairsMatched, distinctPairsJudged);
}

std::optional<double> JudgementCounts::symmetryAgreement() const {
  return ratio(symmetricPairsAgreeing, symmetricPairs);
}

std::optional<ShareInterval> JudgementCounts::shareInterval() const {
  return wilsonInterval(pairsMatched, pairsJudged);
}

std::optional<ShareInterval> JudgementCounts::distinctShareInterval() const {
  return wilsonInterval(distinctPairsMatched, distinctPairsJudged);
}

JudgementCounts countJudgements(const AnswerMatrix& answers) {
  JudgementCounts counts;
  const size_t n = answers.size();
  for (size_t row = 0; row < n; ++row) {
    for (size_t column = 0; column < n; ++column) {
      ++counts.pairsTotal;
      const Answer answer = answers[row][column];
      if (answer == Answer::unjudged) continue;
      const bool match = answer == Answer::match;
      ++counts.pairsJudged;
      counts.pairsMatched += match;
      if (row == column) continue;
      ++counts.distinctPairsJudged;
      counts.distinctPairsMatched += match;
      const Answer mirror = answers[column][row];
      if (column < row || mirror == Answer::unjudged) continue;  // each unordered pair once
      ++counts.symmetricPairs;
      counts.symmetricPairsAgreeing += answer == mirror;
    }
  }
  return counts;
}

std::vector<SummaryRow> summarizeJudgements(const std::vector<LandmarkJudgements>& landmarks) {
  std::vector<SummaryRow> rows;
  const std::vector<std::string> systems = systemsOf(landmarks);
  const int systemCount = static_cast<int>(systems.size());
  std::vector<SummaryRow> overall(systemCount);
  std::vector<std::vector<BlockStatus>> statuses(systemCount);
  std::vector<double> distinctShareSums(systemCount);
  for (const LandmarkJudgements& landmark : landmarks) {
    for (int system = 0; system < systemCount; ++system) {
      SummaryRow row;
      row.landmark = landmark.name;
      row.system = system;
      row.systemName = systems[system];
      row.status = blockStatus(landmark, system);
      statuses[system].push_back(row.status);
      if (landmark.answers[system]) {
        row.counts = countJudgements(*landmark.answers[system]);
        SummaryRow& pooled = overall[system];
        if (!pooled.counts) pooled.counts = JudgementCounts();
        *pooled.counts += *row.counts;
        if (const std::optional<double> share = row.counts->distinctShare()) {
          distinctShareSums[system] += *share;
          ++pooled.landmarksAveraged;
        }
      }
      rows.push_back(row);
    }
  }
  for (int system = 0; system < systemCount; ++system) {
    SummaryRow& row = overall[system];
    row.overAllLandmarks = true;
    row.system = system;
    row.systemName = systems[system];
    row.status = pooledStatus(statuses[system]);
    if (row.landmarksAveraged > 0)
      row.macroDistinctShare = distinctShareSums[system] / row.landmarksAveraged;
    rows.push_back(row);
  }
  return rows;
}
