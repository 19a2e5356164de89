#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/feature_system.h"

// The answers of one feature system's block: answers[row][column] is true
// when the operator judged the ordered pair (row image, column image) a
// match. Rows and columns follow the block header's image order.
using AnswerMatrix = std::vector<std::vector<bool>>;

// Everything one landmark file of a results folder records.
struct LandmarkJudgements {
  std::string name;                     // the file name without ".csv"; may be empty
  std::vector<std::string> imageNames;  // shared by all its blocks; empty when it has none
  // By feature system index; empty where the run ended before that system.
  std::array<std::optional<AnswerMatrix>, featureSystemCount> answers;
};

// A results folder that cannot be reported on, or a report that cannot be
// written. The message names the file and, for format faults, the line.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
