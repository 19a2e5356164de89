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
  // Landmark file to the text it lacks: the blocks that the journal
  // completes but that had not reached the file (or reached it in part).
  std::map<std::string, std::string> missingBlocks;
};

// Reads the journal of resultsFolder, replays it over imageFiles (scanned
// from folder) and compares the landmark files with the blocks it
// completes. Throws JournalError on the first mismatch.
SessionResume prepareResume(const std::string& resultsFolder, const LandmarkMap& imageFiles,
                            const std::string& folder);

// Appends the missing blocks; false (and a message on standard error) when
// a file cannot be written.
bool writeMissingBlocks(const SessionResume& resume);
