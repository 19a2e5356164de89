#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "evaluation/session_walk.h"

// One piece of what a session computes for its pairs: an image's features
// under a system, the descriptor index of those features, a pair's results
// (matches, filter, evidence and first view), or the matches and picture of
// a pair's 'm' view.
struct PairStep {
  enum class Kind { features, index, results, flannMatches } kind;
  PairPosition pair;
  std::size_t image = 0;  // the image of pair's landmark whose features or index are meant

  bool ofImage() const { return kind == Kind::features || kind == Kind::index; }
  bool operator==(const PairStep& other) const {
    return kind == other.kind && pair == other.pair && (!ofImage() || image == other.image);
  }
};

// The steps step needs first, in order, then step: an index needs its
// image's features, a pair's results and its 'm' view the features of its
// row and of its column image and the column image's index.
std::vector<PairStep> withPrerequisites(const PairStep& step);

// What is computed ahead while the walk is at place, most needed first: the
// pair on screen, the next pair and furtherPairs after it (the first pairs
// of the next system and landmark among them), the features and index of
// the block's images and of the landmark's later blocks (SIFT's two images
// at 12 megapixels take longer than the KLT block before them), then those
// of nextLandmarkImages of the next landmark, and last the 'm' view of the
// pair on screen, the dearest step, which an operator who answers at once
// never asks for; it is left out while the walk waits for a step. Nothing at
// the walk's end.
std::vector<PairStep> workAhead(const SessionWalk& walk, const PairPosition& place, bool walkWaits);

// Pairs after the next one whose results are computed ahead; with the next
// pair and the 'm' view this covers a block's first pairs before the walk
// reaches them.
constexpr int furtherPairs = 3;

// Of a landmark after the one being judged, the images whose features are
// computed ahead: those of its first pairs.
constexpr std::size_t nextLandmarkImages = 2;
