/*
 * Turns a landmark map and a list of system names into one fixed sequence of pairs, and steps
 * through it by pair, by block or by ordinal. The firstOrdinal stored for each landmark ties
 * positions to running numbers in both directions. WalkCursor adds a single step of undo on top.
 */
#include "evaluation/session_walk.h"

#include <opencv2/core.hpp>

#include "features/feature_system.h"

SessionWalk::SessionWalk(const std::map<std::string, std::vector<std::string>>& map, std::vector<std::string> names)
    : systems(std::move(names)) {
  for (const auto& [name, images] : map) {
    landmarks.push_back({name, images.size(), pairCount});
    pairCount += systems.size() * images.size() * images.size();
  }
}

PairPosition SessionWalk::firstPairFrom(std::size_t landmark) const {
  while (landmark < landmarks.size() && landmarks[landmark].imageCount == 0) ++landmark;
  return {landmark, 0, 0, 0};
}

PairPosition SessionWalk::first() const { return firstPairFrom(0); }

PairPosition SessionWalk::after(const PairPosition& pair) const {
  const std::size_t n = imageCount(pair.landmark);
  PairPosition next = pair;
  if (++next.column < n) return next;
  next.column = 0;
  if (++next.row < n) return next;
  return nextBlock(pair);
}

PairPosition SessionWalk::nextBlock(const PairPosition& pair) const {
  if (pair.system + 1 < systemCount()) return {pair.landmark, pair.system + 1, 0, 0};
  return firstPairFrom(pair.landmark + 1);
}

std::size_t SessionWalk::ordinal(const PairPosition& pair) const {
  if (isEnd(pair)) return pairCount;
  return landmarks[pair.landmark].firstOrdinal + pair.system * blockPairCount(pair.landmark) + pairInBlock(pair);
}

PairPosition SessionWalk::pairAt(std::size_t ordinal) const {
  for (std::size_t landmark = 0; landmark < landmarks.size(); ++landmark) {
    const std::size_t blockPairs = blockPairCount(landmark);
    const std::size_t offset = ordinal - landmarks[landmark].firstOrdinal;  // the landmarks before hold fewer
    // Also skips a landmark without images, whose zero blockPairs would otherwise divide below.
    // With 4 systems and landmarks of 2 and 3 images, ordinal 30 passes the first 16 pairs and
    // leaves offset 14: system 1, row 1, column 2.
    if (offset >= systems.size() * blockPairs) continue;
    const std::size_t inBlock = offset % blockPairs;
    const std::size_t n = imageCount(landmark);
    return {landmark, static_cast<int>(offset / blockPairs), inBlock / n, inBlock % n};
  }
  return end();
}

std::optional<PairPosition> SessionWalk::undoTarget(const PairPosition& pair) {
  if (pair.column == 0) return std::nullopt;
  return PairPosition{pair.landmark, pair.system, pair.row, pair.column - 1};
}

void WalkCursor::answer() {
  const PairPosition next = walk->after(current);
  // An answer in a row's last column leaves the row and cannot be taken back; with one image, none
  // can.
  undoable = SessionWalk::sameRow(current, next);
  current = next;
}

void WalkCursor::undo() {
  CV_Assert(undoable);
  current = undoTarget();
  undoable = false;
}
