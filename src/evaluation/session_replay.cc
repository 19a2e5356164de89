/*
 * Turns a recorded session back into the answers still standing at its end, by stepping a cursor
 * through the walk of the data set's pairs and requiring each event to name the pair the cursor
 * expects. The listings are compared first, because the walk is built from the data set's listing
 * and its pairs depend on it. A disagreement throws JournalError, so a plan is returned only when
 * the whole journal fits. The answers of one block can then be cut out of the plan by walk
 * ordinal.
 */
#include "evaluation/session_replay.h"

#include <algorithm>

#include "evaluation/session_walk.h"
#include "features/feature_system.h"
#include "results/text_excerpt.h"

namespace {

// The first difference between the journal's listing and the data set's.
void checkListing(const JournalListing& journal, const JournalListing& dataSet) {
  auto j = journal.begin();
  auto d = dataSet.begin();
  for (; j != journal.end() && d != dataSet.end(); ++j, ++d) {
    if (j->first != d->first) {
      // This relies on both listings running in ascending name order. With a, c in the journal and
      // a, b, c in the data set, the second step compares c with b, and the smaller, b, is the one
      // the journal lacks.
      if (j->first < d->first)
        throw JournalError("landmark " + quotedExcerpt(j->first) + " of the journal is not in the data set");
      throw JournalError("landmark " + quotedExcerpt(d->first) + " of the data set is not in the journal");
    }
    const std::vector<std::string>& was = j->second;
    const std::vector<std::string>& is = d->second;
    // Runs to the end of the longer list, so a surplus image on either side is found. Order counts
    // too, since a pair refers to its images by their place in the list.
    for (std::size_t i = 0; i < was.size() || i < is.size(); ++i) {
      if (i < was.size() && i < is.size() && was[i] == is[i]) continue;
      const std::string where = "landmark " + quotedExcerpt(j->first) + ", image " + std::to_string(i + 1) + ": ";
      if (i >= is.size())
        throw JournalError(where + "the journal has " + quotedExcerpt(was[i]) + ", the data set no image");
      if (i >= was.size())
        throw JournalError(where + "the data set has " + quotedExcerpt(is[i]) + ", the journal no image");
      throw JournalError(where + "the journal has " + quotedExcerpt(was[i]) + ", the data set " + quotedExcerpt(is[i]));
    }
  }
  // Everything before this point was equal, so whatever one side still holds is surplus.
  if (j != journal.end())
    throw JournalError("landmark " + quotedExcerpt(j->first) + " of the journal is not in the data set");
  if (d != dataSet.end())
    throw JournalError("landmark " + quotedExcerpt(d->first) + " of the data set is not in the journal");
}

std::string eventPair(const JournalEvent& event) {
  return quotedExcerpt(event.landmark) + " " + printableExcerpt(event.system) + " (" +
         quotedExcerpt(event.rowImage) + ", " + quotedExcerpt(event.columnImage) + ")";
}

// Names of the pairs of the walk, as the journal writes them.
struct WalkNames {
  // Both are held by reference and must outlive this object; the listing needs every landmark of
  // the walk, or at() throws.
  const SessionWalk& walk;
  const JournalListing& listing;

  bool name(const JournalEvent& event, const PairPosition& pair) const {
    const std::vector<std::string>& images = imagesOf(pair);
    return event.landmark == walk.landmarkName(pair.landmark) && event.system == walk.systemName(pair.system) &&
           event.rowImage == images[pair.row] && event.columnImage == images[pair.column];
  }
  std::string describe(const PairPosition& pair) const {
    const std::vector<std::string>& images = imagesOf(pair);
    return quotedExcerpt(walk.landmarkName(pair.landmark)) + " " + walk.systemName(pair.system) + " (" +
           quotedExcerpt(images[pair.row]) + ", " + quotedExcerpt(images[pair.column]) + ")";
  }
  const std::vector<std::string>& imagesOf(const PairPosition& pair) const {
    return listing.at(walk.landmarkName(pair.landmark));
  }
};

[[noreturn]] void failAt(const JournalEvent& event, const std::string& what) {
  throw JournalError(std::string(SessionJournal::fileName) + " line " + std::to_string(event.line) + ": " + what);
}

}  // namespace

JournalListing listingOf(const LandmarkMap& imageFiles, const std::string& folder) {
  // The closing slash keeps a root such as /data/set from matching /data/set2/a.jpg; a path
  // outside the root stays whole.
  const std::string prefix = FileFinder::scanRoot(folder) + "/";
  JournalListing listing;
  for (const auto& [landmark, paths] : imageFiles) {
    std::vector<std::string>& relative = listing[landmark];
    for (const std::string& path : paths) {
      relative.push_back(path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path);
    }
  }
  return listing;
}

ResumePlan replayJournal(const Journal& journal, const LandmarkMap& imageFiles, const std::string& folder) {
  const JournalListing dataSet = listingOf(imageFiles, folder);
  checkListing(journal.listing, dataSet);

  const SessionWalk walk(dataSet, systemsOrBuiltIn(journal.systems));
  const WalkNames names{walk, dataSet};
  WalkCursor cursor(walk);
  ResumePlan plan;
  for (const JournalEvent& event : journal.events) {
    // Tested before the kind of event, so an undo after the last pair is refused as well.
    if (cursor.done()) failAt(event, "an answer after the last pair of the session: " + eventPair(event));
    if (event.isUndo) {
      if (!cursor.canUndo() || !names.name(event, cursor.undoTarget())) {
        failAt(event, "an undo of " + eventPair(event) + " where no judgement of it can be taken back");
      }
      // The answers and the cursor move together, which keeps answers[i] the answer to the pair of
      // ordinal i. A match, a mismatch and an undo leave one answer, with the cursor back at the
      // second pair.
      plan.answers.pop_back();
      cursor.undo();
    } else {
      if (!names.name(event, cursor.pair())) {
        failAt(event, "the journal judges " + eventPair(event) + " where the session's next pair is " +
                          names.describe(cursor.pair()));
      }
      plan.answers.push_back(event.isMatch);
      cursor.answer();
    }
    plan.canUndo = cursor.canUndo();
  }
  return plan;
}

std::vector<bool> blockAnswers(const ResumePlan& plan, const SessionWalk& walk, const PairPosition& block) {
  // The block must be given by its first pair, as the count runs from its ordinal. Both ends are
  // clamped to the answers there are: with 5 answers, a block of 6 pairs from ordinal 4 yields one
  // answer, and a block from ordinal 10 yields none.
  const std::size_t first = std::min(walk.ordinal(block), plan.answers.size());
  const std::size_t last = std::min(first + walk.blockPairCount(block.landmark), plan.answers.size());
  return std::vector<bool>(plan.answers.begin() + first, plan.answers.begin() + last);
}
