#include "report/judgements.h"

#include <algorithm>

#include "results/text_excerpt.h"

BlockStatus blockStatus(const LandmarkJudgements& landmark, int system) {
  const std::optional<AnswerMatrix>& answers = landmark.answers[system];
  if (!answers) return landmark.listedInJournal ? BlockStatus::notStarted : BlockStatus::missing;
  for (const std::vector<Answer>& row : *answers)
    if (std::find(row.begin(), row.end(), Answer::unjudged) != row.end()) return BlockStatus::partial;
  return BlockStatus::complete;
}

std::string blockStatusName(BlockStatus status) {
  switch (status) {
    case BlockStatus::complete: return "judged";
    case BlockStatus::partial: return "partial";
    case BlockStatus::notStarted: return "not started";
    case BlockStatus::missing: return "missing";
  }
  return "";
}

