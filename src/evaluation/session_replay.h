#pragma once

#include <string>
#include <vector>

#include "dataset/file_finder.h"
#include "evaluation/session_walk.h"
#include "results/session_journal.h"

// What an interrupted session leaves to its resumption, as its journal
// tells it.
struct ResumePlan {
  // Every answer, in the session's walk order, after every undo: the walk's
  // first answers.size() pairs are judged, and the next one is the first
  // pair the resumed session shows.
  std::vector<bool> answers;
  // Whether the last answer may still be taken back with 'u'.
  bool canUndo = false;
};

// The data set as the journal lists it: image paths relative to folder,
// the data set folder as given to the scan.
JournalListing listingOf(const LandmarkMap& imageFiles, const std::string& folder);

// Replays the journal over the session's walk of imageFiles (listed
// relative to folder). Throws JournalError naming the first place where the
// journal and the data set part ways.
ResumePlan replayJournal(const Journal& journal, const LandmarkMap& imageFiles, const std::string& folder);

// The plan's answers of the block that begins at block: all of them when the
// journal completes it, the first ones when the session stopped inside it,
// none for a block the session had not reached.
std::vector<bool> blockAnswers(const ResumePlan& plan, const SessionWalk& walk, const PairPosition& block);
