#pragma once

#include <map>
#include <string>

#include "dataset/file_finder.h"
#include "evaluation/session_replay.h"
#include "results/results_recorder.h"
#include "results/session_journal.h"

// What continuing an interrupted session takes, worked out and checked
// before anything in its results folder changes.
struct SessionResume {
  Journal journal;
  ResumePlan plan;
  // Landmark file to the whole text it is to hold, for the files that lack
  // blocks the journal completes, or hold them only in part.
  std::map<std::string, std::string> rebuiltFiles;
};

// Reads the journal of resultsFolder, replays it over imageFiles (scanned
// from folder) and compares the landmark files with the blocks it
// completes: a file may lack any of them, or hold one in part (a write the
// disk cut short), but every block it holds must be the journal's. Throws
// JournalError on the first mismatch, and for a landmark file that is no
// regular file.
SessionResume prepareResume(const std::string& resultsFolder, const LandmarkMap& imageFiles,
                            const std::string& folder);

// Writes the rebuilt files, each whole or not at all; false (and a message
// on standard error) when one cannot be written.
bool writeMissingBlocks(const SessionResume& resume);
