#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report/judgements.h"

// Reads the landmark files of a results folder.
//
// A landmark file holds up to one block per feature system, normally in the
// order HARRIS, KLT, SIFT, SURF, with nothing between the blocks. A block of
// a landmark with n images has a header line "SYSTEM,name1,...,namen" and
// then one line per row image, in header order: the image name, then n
// answers (1 match, 0 mismatch), each followed by a comma. Lines end in "\n"
// or "\r\n". Landmark Tower with images a, b and c, judged by HARRIS only:
//
//   HARRIS,a,b,c
//   a,1,0,0,
//   b,0,1,1,
//   c,0,0,1,
//
// Cells are not quoted, so an image name with a comma in it adds a cell; the
// reader cannot repair that and says so when the cell counts show it. A
// system whose block is absent (the run ended before it) is no fault.

// Parses the text of one landmark file. fileLabel names the file in error
// messages, which read "fileLabel:line: what is wrong".
LandmarkJudgements parseLandmarkFile(const std::string& text, const std::string& landmarkName,
                                     const std::string& fileLabel);

// Reads every landmark file ("<landmark>.csv", evidence.csv excepted)
// directly in folder, in byte
// order of the file names, and the session's journal when the folder has
// one: then the answers of blocks in progress count too, and every landmark
// of the journal's listing appears (see joinJournalAndFiles). Everything
// else in the folder, sub-folders included, is left alone. Throws
// ReportError when there is neither a landmark file nor a journal, or when
// one of them cannot be read or parsed. A byte-order mark at the start of a
// file is skipped.
std::vector<LandmarkJudgements> readResultsFolder(const std::filesystem::path& folder);

// The whole content of the file at path; throws ReportError naming it when
// it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);
