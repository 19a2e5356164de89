/*
 * Counts answers in square matrices and builds the summary rows from the counts.
 * summarizeJudgements goes through the landmarks once, writing a row per system and feeding that
 * system's pooled row, status list and bootstrap clusters on the way. A second loop finishes the
 * pooled rows, and has to wait until every landmark has been added. Sums are kept as whole counts,
 * and shares are worked out from them when asked for.
 */
#include "report/judgement_summary.h"

namespace {

// A zero whole gives no value instead of a NaN that would spread into labels and averages.
std::optional<double> ratio(long part, long whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

// The status of a system over all landmarks from its landmarks' statuses.
BlockStatus pooledStatus(const std::vector<BlockStatus>& statuses) {
  // Starts false for an empty list, which would otherwise pass as complete and now ends as
  // missing. One complete and one not started landmark give partial; not started and missing give
  // not started.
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

// Adding counts weighs each landmark by its pairs: 1 of 2 and 9 of 10 pool to 10 of 12, about
// 0.83, where the mean of the two shares is 0.7.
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

// The matrix must be square, as the row count also bounds the columns and the mirror cell is read.
// For rows (match, match) and (mismatch, unjudged), 3 of 4 pairs are judged and 2 match; 1 of 2
// distinct pairs matches, and the one symmetric pair disagrees.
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
      // The diagonal is an image against itself: it counts in the share but not in the distinct or
      // symmetric figures.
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

std::vector<SummaryRow> summarizeJudgements(const std::vector<LandmarkJudgements>& landmarks,
                                            const BootstrapPlan& plan) {
  std::vector<SummaryRow> rows;
  // The index into this list is also used on each landmark's answers, so all landmarks must hold
  // their systems in this same order.
  const std::vector<std::string> systems = systemsOf(landmarks);
  const int systemCount = static_cast<int>(systems.size());
  std::vector<SummaryRow> overall(systemCount);
  std::vector<std::vector<BlockStatus>> statuses(systemCount);
  // Per system, the landmarks with answers of it: the bootstrap's clusters.
  struct Clusters {
    std::vector<long> matched, judged, distinctMatched, distinctJudged;
    std::vector<double> distinctShares;  // of the landmarks that have one
  };
  std::vector<Clusters> clusters(systemCount);
  for (const LandmarkJudgements& landmark : landmarks) {
    const long n = static_cast<long>(landmark.imageNames.size());
    for (int system = 0; system < systemCount; ++system) {
      SummaryRow row;
      row.landmark = landmark.name;
      row.system = system;
      row.systemName = systems[system];
      row.status = blockStatus(landmark, system);
      // Set from the image count, so a landmark without a matrix still adds its pairs to the
      // pooled total.
      row.pairsTotal = n * n;
      statuses[system].push_back(row.status);
      SummaryRow& pooled = overall[system];
      pooled.pairsTotal += row.pairsTotal;
      if (landmark.answers[system]) {
        row.counts = countJudgements(*landmark.answers[system]);
        // Created at the first matrix, so a system without answers anywhere keeps empty counts
        // rather than zeros.
        if (!pooled.counts) pooled.counts = JudgementCounts();
        *pooled.counts += *row.counts;
        Clusters& of = clusters[system];
        // The four count lists grow together, so equal positions mean the same landmark; the
        // bootstrap calls below pass them in pairs. distinctShares can be shorter, as a landmark
        // with only diagonal answers has no such share.
        of.matched.push_back(row.counts->pairsMatched);
        of.judged.push_back(row.counts->pairsJudged);
        of.distinctMatched.push_back(row.counts->distinctPairsMatched);
        of.distinctJudged.push_back(row.counts->distinctPairsJudged);
        if (const std::optional<double> share = row.counts->distinctShare())
          of.distinctShares.push_back(*share);
      }
      rows.push_back(row);
    }
  }
  for (int system = 0; system < systemCount; ++system) {
    SummaryRow& row = overall[system];
    const Clusters& of = clusters[system];
    row.overAllLandmarks = true;
    row.system = system;
    row.systemName = systems[system];
    row.status = pooledStatus(statuses[system]);
    // The summed counts cover only landmarks with a matrix. With two landmarks of 3 images, one of
    // them unanswered, this raises the total from 9 to 18.
    if (row.counts) row.counts->pairsTotal = row.pairsTotal;
    row.landmarksAveraged = static_cast<long>(of.distinctShares.size());
    if (row.landmarksAveraged > 0) {
      double sum = 0;
      for (double share : of.distinctShares) sum += share;
      // Shares of 2 in 2 and 10 in 20 average to 0.75 here, while the pooled share is 12 in 22,
      // about 0.55.
      row.macroDistinctShare = sum / static_cast<double>(row.landmarksAveraged);
    }
    row.shareCluster = pooledShareBootstrap(of.matched, of.judged, plan);
    row.distinctShareCluster = pooledShareBootstrap(of.distinctMatched, of.distinctJudged, plan);
    row.macroDistinctShareCluster = meanBootstrap(of.distinctShares, plan);
    rows.push_back(row);
  }
  return rows;
}
