#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/feature_system.h"

// The order in which a session visits its pairs, and the undo rule, written
// once. Landmarks come in the order of their map (byte order of the names);
// within a landmark the judged systems in their order (by default the four
// built in, by feature system index); within a system the row
// images, and within a row the column images, both in the landmark's image
// order, every image paired with every image of its landmark, itself
// included. The evaluator, the journal replay, the resume check and the
// prefetcher all step through this walk; none of them knows the order.

// One pair of the walk: landmark (its place in the map), judged system
// (its place in the walk's systems), row image and column image (places in
// the landmark's image list).
struct PairPosition {
  std::size_t landmark = 0;
  int system = 0;
  std::size_t row = 0;
  std::size_t column = 0;

  bool operator==(const PairPosition& other) const {
    return landmark == other.landmark && system == other.system && row == other.row && column == other.column;
  }
  bool operator!=(const PairPosition& other) const { return !(*this == other); }
};

class SessionWalk {
 public:
  // Landmark name to its images; only the names and the image counts are
  // kept, so the scan's paths and the journal's listing give the same walk.
  // systems: the names of the judged systems in the order judged.
  explicit SessionWalk(const std::map<std::string, std::vector<std::string>>& landmarks,
                       std::vector<std::string> systems = builtInSystemNames());
  int systemCount() const { return static_cast<int>(systems.size()); }
  const std::string& systemName(int system) const { return systems[system]; }
  const std::vector<std::string>& systemNames() const { return systems; }

  std::size_t landmarkCount() const { return landmarks.size(); }
  const std::string& landmarkName(std::size_t landmark) const { return landmarks[landmark].name; }
  std::size_t imageCount(std::size_t landmark) const { return landmarks[landmark].imageCount; }
  // The pairs of one system's block of landmark: n x n.
  std::size_t blockPairCount(std::size_t landmark) const { return imageCount(landmark) * imageCount(landmark); }
  // Where pair stands in its block, from 0: row * n + column.
  std::size_t pairInBlock(const PairPosition& pair) const { return pair.row * imageCount(pair.landmark) + pair.column; }

  // The first pair of the session, or end() when it has none.
  PairPosition first() const;
  // The place after the last pair.
  PairPosition end() const { return {landmarks.size(), 0, 0, 0}; }
  bool isEnd(const PairPosition& pair) const { return pair.landmark >= landmarks.size(); }
  // The pair that follows pair in the walk, or end().
  PairPosition after(const PairPosition& pair) const;
  // The pair with `ordinal` pairs before it in the walk, or end() when the
  // session has no more pairs than that.
  PairPosition pairAt(std::size_t ordinal) const;
  // How many pairs of the walk come before pair.
  std::size_t ordinal(const PairPosition& pair) const;
  // The first pair of pair's block.
  PairPosition blockStart(const PairPosition& pair) const { return {pair.landmark, pair.system, 0, 0}; }
  // The first pair of the block after pair's, or end().
  PairPosition nextBlock(const PairPosition& pair) const;

  static bool sameRow(const PairPosition& a, const PairPosition& b) { return sameBlock(a, b) && a.row == b.row; }
  // The pair an undo at pair could return to, the one before it in its row;
  // none at a row's first pair.
  static std::optional<PairPosition> undoTarget(const PairPosition& pair);
  static bool sameBlock(const PairPosition& a, const PairPosition& b) {
    return a.landmark == b.landmark && a.system == b.system;
  }

 private:
  struct Landmark {
    std::string name;
    std::size_t imageCount;
    std::size_t firstOrdinal;  // pairs of the walk before the landmark's first
  };
  // The first landmark from `landmark` on that has pairs, at its first pair.
  PairPosition firstPairFrom(std::size_t landmark) const;

  std::vector<Landmark> landmarks;
  std::vector<std::string> systems;
  std::size_t pairCount = 0;  // of the whole session
};

// Where the operator stands in the walk: the pair to be judged next, and
// whether the latest answer may still be taken back. Only the latest answer
// of the current row may be, and only once: an undo, or an answer that ends
// a row, leaves nothing to take back.
class WalkCursor {
 public:
  // At the session's first pair, nothing to take back.
  explicit WalkCursor(const SessionWalk& walk) : walk(&walk), current(walk.first()) {}
  // At pair, as a journal replay left it.
  WalkCursor(const SessionWalk& walk, const PairPosition& pair, bool canUndo)
      : walk(&walk), current(pair), undoable(canUndo) {}

  const PairPosition& pair() const { return current; }
  bool done() const { return walk->isEnd(current); }
  bool canUndo() const { return undoable; }
  // The pair whose answer an undo takes back: the one before in the row.
  PairPosition undoTarget() const { return *SessionWalk::undoTarget(current); }

  // The current pair was answered: on to the next.
  void answer();
  // Takes the latest answer back (only when canUndo()): its pair is next.
  void undo();

 private:
  const SessionWalk* walk;
  PairPosition current;
  bool undoable = false;
};
