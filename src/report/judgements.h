#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/feature_system.h"
#include "results/text_excerpt.h"

// One cell of a block: the operator's answer for an ordered image pair, or
// none yet (a session interrupted within the block).
enum class Answer : signed char { unjudged, mismatch, match };

// The answers of one feature system's block: answers[row][column] belongs to
// the ordered pair (row image, column image). Rows and columns follow the
// block header's image order.
using AnswerMatrix = std::vector<std::vector<Answer>>;

// Everything one results folder records about one landmark.
struct LandmarkJudgements {
  std::string name;                     // the file name without ".csv"; may be empty
  std::vector<std::string> imageNames;  // shared by all its blocks; empty when it has none
  // The systems the folder judges, in order: its journal's, or the four
  // built in and then the others its landmark files hold blocks of. Every
  // landmark of a report has the same, and a system index is a place in it.
  std::vector<std::string> systems = builtInSystemNames();
  // By system index; empty where no answer of that system is known.
  std::vector<std::optional<AnswerMatrix>> answers = std::vector<std::optional<AnswerMatrix>>(featureSystemCount);
  // True when the session's journal lists the landmark, so that a system
  // without answers is known not to have started; without a journal it is
  // only known to be missing.
  bool listedInJournal = false;
};

// The system index of name in landmark, which gets the system when new.
int systemSlot(LandmarkJudgements& landmark, const std::string& name);

// Gives every landmark the systems given, in that order, its answers moved
// along; systems must hold every system a landmark has.
void useSystems(std::vector<LandmarkJudgements>& landmarks, const std::vector<std::string>& systems);

// The systems of a report's landmarks: the four built in when there are none.
std::vector<std::string> systemsOf(const std::vector<LandmarkJudgements>& landmarks);

// Where a block stands.
enum class BlockStatus { complete, partial, notStarted, missing };

BlockStatus blockStatus(const LandmarkJudgements& landmark, int system);

// "judged", "partial", "not started" or "missing", as the tables write it.
std::string blockStatusName(BlockStatus status);

// A results folder that cannot be reported on, or a report that cannot be
// written. The message names the file and, for format faults, the line.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
