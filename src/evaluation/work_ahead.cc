/*
 * Lists, most urgent first, what is worth computing while the walk stands at a pair, and expands a
 * single step into the steps it depends on. The list from workAhead holds goals without their
 * prerequisites, which withPrerequisites supplies for one goal at a time. Neither function keeps
 * state or computes a step itself.
 */
#include "evaluation/work_ahead.h"

#include <algorithm>

std::vector<PairStep> withPrerequisites(const PairStep& step) {
  switch (step.kind) {
    case PairStep::Kind::features:
      return {step};
    case PairStep::Kind::index:
      return {{PairStep::Kind::features, step.pair, step.image}, step};
    case PairStep::Kind::results:
    case PairStep::Kind::flannMatches:
      break;
  }
  // For an image paired with itself, row equals column and the same features step appears twice.
  return {{PairStep::Kind::features, step.pair, step.pair.row},
          {PairStep::Kind::features, step.pair, step.pair.column},
          {PairStep::Kind::index, step.pair, step.pair.column},
          step};
}

std::vector<PairStep> workAhead(const SessionWalk& walk, const PairPosition& place, bool walkWaits) {
  if (walk.isEnd(place)) return {};
  std::vector<PairStep> goals = {{PairStep::Kind::results, place}};
  PairPosition ahead = walk.after(place);
  if (!walk.isEnd(ahead)) goals.push_back({PairStep::Kind::results, ahead});
  // With furtherPairs at 3, up to five pairs become results goals, fewer near the walk's end.
  for (int further = 0; further < furtherPairs && !walk.isEnd(ahead); ++further) {
    ahead = walk.after(ahead);
    if (!walk.isEnd(ahead)) goals.push_back({PairStep::Kind::results, ahead});
  }
  for (std::size_t image = 0; image < walk.imageCount(place.landmark); ++image) {
    goals.push_back({PairStep::Kind::index, place, image});
  }
  // The landmark's later blocks, then the next landmark's first.
  for (PairPosition block = walk.nextBlock(place); !walk.isEnd(block); block = walk.nextBlock(block)) {
    const bool nextLandmark = block.landmark != place.landmark;
    const std::size_t images =
        nextLandmark ? std::min(walk.imageCount(block.landmark), nextLandmarkImages) : walk.imageCount(block.landmark);
    for (std::size_t image = 0; image < images; ++image) goals.push_back({PairStep::Kind::index, block, image});
    // Stops after one block, so only the first system of the next landmark is prepared.
    if (nextLandmark) break;
  }
  if (!walkWaits) goals.push_back({PairStep::Kind::flannMatches, place});
  return goals;
}
