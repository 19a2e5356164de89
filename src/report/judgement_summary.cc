#include "report/judgement_summary.h"

namespace {

std::optional<double> ratio(long part, long whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

JudgementCounts& JudgementCounts::operator+=(const JudgementCounts& other) {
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

JudgementCounts countJudgements(const AnswerMatrix& answers) {
  JudgementCounts counts;
  const size_t n = answers.size();
  for (size_t row = 0; row < n; ++row) {
    for (size_t column = 0; column < n; ++column) {
      const bool match = answers[row][column];
      ++counts.pairsJudged;
      counts.pairsMatched += match;
      if (row == column) continue;
      ++counts.distinctPairsJudged;
      counts.distinctPairsMatched += match;
      if (column < row) continue;  // each unordered pair once
      ++counts.symmetricPairs;
      counts.symmetricPairsAgreeing += match == answers[column][row];
    }
  }
  return counts;
}

std::vector<SummaryRow> summarizeJudgements(const std::vector<LandmarkJudgements>& landmarks) {
  std::vector<SummaryRow> rows;
  std::array<std::optional<JudgementCounts>, featureSystemCount> overall;
  for (const LandmarkJudgements& landmark : landmarks) {
    for (int system = 0; system < featureSystemCount; ++system) {
      SummaryRow row;
      row.landmark = landmark.name;
      row.system = system;
      if (landmark.answers[system]) {
        row.counts = countJudgements(*landmark.answers[system]);
        if (!overall[system]) overall[system] = JudgementCounts();
        *overall[system] += *row.counts;
      }
      rows.push_back(row);
    }
  }
  for (int system = 0; system < featureSystemCount; ++system) {
    SummaryRow row;
    row.overAllLandmarks = true;
    row.system = system;
    row.counts = overall[system];
    rows.push_back(row);
  }
  return rows;
}
