/*
 * Tallies evidence rows per system and verdict in two passes. The first sorts each pair of
 * distinct images into verified or a reason why not, and sums its accuracies; the second divides
 * the sums by the number of pairs that contributed.
 */
#include "report/evidence_summary.h"

#include "features/feature_system.h"

bool isVerified(const EvidenceRow& row, const VerificationRule& rule) {
  return row.homographyInliers && *row.homographyInliers >= rule.minInliers &&
         row.inlierRatio() >= rule.minInlierRatio;
}

std::vector<SystemEvidence> summarizeEvidence(const std::vector<EvidenceRow>& rows,
                                              const VerificationRule& rule,
                                              const std::vector<std::string>& names) {
  std::vector<SystemEvidence> systems(names.size());
  // Indexed by system, then verdict (0 mismatch, 1 match), then radius; all sums start at zero.
  std::vector<std::array<std::array<double, 3>, 2>> accuracySums(names.size());
  for (size_t system = 0; system < names.size(); ++system) {
    systems[system].system = static_cast<int>(system);
    systems[system].systemName = names[system];
  }
  for (const EvidenceRow& row : rows) {
    if (row.rowImage == row.columnImage) continue;
    SystemEvidence& system = systems[row.system];
    VerdictEvidence& verdict = row.isMatch ? system.match : system.mismatch;
    system.ransacThresholdsPx.insert(row.ransacThresholdPx);
    ++verdict.pairs;
    // The order of the tests decides the reason. With the default rule, 10 inliers of 12 matches
    // reach the ratio (0.83) but not 15 inliers, so the pair counts under tooFewInliers; 20 of 100
    // falls short of the ratio and is counted in pairs alone.
    if (isVerified(row, rule))
      ++verdict.verified;
    else if (!row.homographyInliers || row.filteredMatches == 0)
      ++verdict.withoutModel;
    else if (row.inlierRatio() >= rule.minInlierRatio)
      ++verdict.tooFewInliers;
    const bool hasGroundTruth = row.groundTruthCorrect[0] && row.groundTruthCorrect[1] &&
                                row.groundTruthCorrect[2];
    // Without filtered matches the accuracy would be a division by zero.
    if (!hasGroundTruth || row.filteredMatches == 0) continue;
    ++verdict.groundTruthPairs;
    for (size_t t = 0; t < correctnessRadiiPx.size(); ++t)
      accuracySums[row.system][row.isMatch][t] +=
          static_cast<double>(*row.groundTruthCorrect[t]) / row.filteredMatches;
  }
  for (SystemEvidence& system : systems) {
    for (const bool isMatch : {false, true}) {
      VerdictEvidence& verdict = isMatch ? system.match : system.mismatch;
      // Leaves the means empty, so that no data is not mistaken for an accuracy of 0.
      if (verdict.groundTruthPairs == 0) continue;
      for (size_t t = 0; t < correctnessRadiiPx.size(); ++t)
        verdict.meanAccuracy[t] = accuracySums[system.system][isMatch][t] / verdict.groundTruthPairs;
    }
  }
  return systems;
}
