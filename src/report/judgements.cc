/*
 * Keeps each landmark's answers in step with its list of systems and reads off how far a block has
 * got. A system index is a place in both vectors, so systemSlot and useSystems change the two
 * together. blockStatus takes that index to find a block, and blockStatusName puts its result into
 * words.
 */
#include "report/judgements.h"

#include <algorithm>

#include "results/text_excerpt.h"

BlockStatus blockStatus(const LandmarkJudgements& landmark, int system) {
  const std::optional<AnswerMatrix>& answers = landmark.answers[system];
  if (!answers) return landmark.listedInJournal ? BlockStatus::notStarted : BlockStatus::missing;
  // One unjudged cell is enough, so a block whose cells are all unjudged is partial too, not
  // notStarted.
  for (const std::vector<Answer>& row : *answers)
    if (std::find(row.begin(), row.end(), Answer::unjudged) != row.end()) return BlockStatus::partial;
  return BlockStatus::complete;
}

int systemSlot(LandmarkJudgements& landmark, const std::string& name) {
  const auto found = std::find(landmark.systems.begin(), landmark.systems.end(), name);
  if (found != landmark.systems.end()) return static_cast<int>(found - landmark.systems.begin());
  landmark.systems.push_back(name);
  // An empty entry goes with the new name, keeping the vectors the same length.
  landmark.answers.emplace_back();
  return static_cast<int>(landmark.systems.size()) - 1;
}

void useSystems(std::vector<LandmarkJudgements>& landmarks, const std::vector<std::string>& systems) {
  for (LandmarkJudgements& landmark : landmarks) {
    std::vector<std::optional<AnswerMatrix>> answers(systems.size());
    for (std::size_t system = 0; system < landmark.systems.size(); ++system) {
      const auto to = std::find(systems.begin(), systems.end(), landmark.systems[system]);
      // Going from systems {A, B} to {B, A}, the answers at index 0 move to index 1.
      if (to != systems.end()) answers[to - systems.begin()] = std::move(landmark.answers[system]);
    }
    landmark.systems = systems;
    landmark.answers = std::move(answers);
  }
}

std::vector<std::string> systemsOf(const std::vector<LandmarkJudgements>& landmarks) {
  return landmarks.empty() ? builtInSystemNames() : landmarks.front().systems;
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

