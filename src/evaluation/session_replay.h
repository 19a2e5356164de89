#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dataset/file_finder.h"
#include "results/session_journal.h"

// The answers of one system's block of one landmark as the journal leaves
// them: the pairs judged, in session order, after every undo.
struct BlockProgress {
  std::vector<bool> answers;
  // Whether the last answer may still be taken back with 'u'.
  bool canUndo = false;
};

// Landmark name and feature system index to the block's answers so far.
using ResumePlan = std::map<std::pair<std::string, int>, BlockProgress>;

// The data set as the journal lists it: image paths relative to folder,
// the data set folder as given to the scan.
JournalListing listingOf(const LandmarkMap& imageFiles, const std::string& folder);

// Replays the journal over the session's walk of imageFiles (listed
// relative to folder). Throws JournalError naming the first place where the
// journal and the data set part ways.
ResumePlan replayJournal(const Journal& journal, const LandmarkMap& imageFiles, const std::string& folder);

// The number of answers in the plan, for messages.
std::size_t answerCount(const ResumePlan& plan);
