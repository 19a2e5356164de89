#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "features/feature_system.h"

// Reads "evidence.csv" of a results folder: per answered pair visit the
// match counts, the geometric verification and the ground-truth figures
// recorded beside the verdict (RFC 4180, header-named columns; the columns
// are found by name). Rows whose answer was taken back (taken_back 1) are
// left out, and a pair with several rows keeps its last, so that each pair
// counts once with its last answer.

struct EvidenceRow {
  std::string landmark;
  int system = 0;  // system index (see LandmarkJudgements::systems)
  std::string rowImage;
  std::string columnImage;
  long filteredMatches = 0;
  double ransacThresholdPx = 0;
  std::optional<long> homographyInliers;  // empty: too few matches or no model
  // Matches within 1, 3 and 5 px of the ground truth; empty without it.
  std::array<std::optional<long>, 3> groundTruthCorrect;
  bool isMatch = false;  // the verdict

  // homographyInliers / filteredMatches; 0 without matches or model.
  double inlierRatio() const;
};

// Empty when the folder has no evidence file (see EvidenceLog::pathIn).
// systems: the folder's judged systems, by which rows are indexed. Throws
// ReportError naming the file and line of a fault (a system that is not
// among systems, say).
std::optional<std::vector<EvidenceRow>> readEvidenceFile(
    const std::filesystem::path& folder, const std::vector<std::string>& systems = builtInSystemNames());

// The rows of the text of an evidence file; fileLabel names it in messages.
std::vector<EvidenceRow> parseEvidence(const std::string& text, const std::string& fileLabel,
                                       const std::vector<std::string>& systems = builtInSystemNames());
