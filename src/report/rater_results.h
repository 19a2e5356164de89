#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report/evidence_reader.h"
#include "report/judgements.h"

// What one rater's results folder holds.
struct RaterResults {
  std::string rater;                                // the label the report gives
  std::filesystem::path folder;                     // the results folder
  std::vector<LandmarkJudgements> landmarks;
  std::optional<std::vector<EvidenceRow>> evidence;  // empty without evidence.csv
};
