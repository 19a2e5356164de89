#pragma once

#include <string>
#include <vector>

#include "report/judgements.h"
#include "results/session_journal.h"

// The answers a session's journal holds, replayed in order: a judgement
// fills its cell, an undo empties it again. Every landmark of the journal's
// listing appears, in listing order, with its image names (the file names
// without extension, as in the landmark files) and a matrix for each system
// that has at least one answer; cells not (or no longer) judged stay
// unjudged. fileLabel names the journal in error messages; an event naming a
// landmark, system or image the listing does not have is an error.
std::vector<LandmarkJudgements> answersFromJournal(const Journal& journal,
                                                   const std::string& fileLabel);

// Joins what the landmark files and the journal say. Where both hold an
// answer for a cell they must agree; a landmark file the listing lacks, or
// one naming other images, also stops the report. The journal's landmarks
// come out in listing order with every answer either side holds.
std::vector<LandmarkJudgements> joinJournalAndFiles(
    std::vector<LandmarkJudgements> fromJournal, const std::string& journalLabel,
    const std::vector<LandmarkJudgements>& fromFiles, const std::vector<std::string>& fileLabels);
