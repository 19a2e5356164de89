#pragma once

#include "evaluation/pair_computation.h"
#include "evaluation/session_walk.h"

// What the operator's commands see of the pair on screen: its images under
// the current system, what was computed from them, and where it stands in
// the session. Fresh for every visit of a pair.
struct PairVisit {
  PairInput input;
  PairResults results;
  // The pair's place: landmark position.landmark + 1 of walk.landmarkCount(),
  // pair walk.pairInBlock(position) + 1 of walk.blockPairCount(position.landmark)
  // in its system's block.
  const SessionWalk& walk;
  PairPosition position;
  // The last key read; before the first wait, the key that acted while the
  // pair was first shown, or PictureDisplay::noKey.
  int key = 0;
};

// How the visit of a pair ended.
enum class PairOutcome { judgedMatch, judgedMismatch, undone, windowClosed };
