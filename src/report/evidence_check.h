#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Holds a results folder's evidence.csv against its session.journal, as a
// resumed session does: the rows must be the journal's answers, in order,
// each with the verdict the journal gives. A row the journal lacks (an
// answer flipped or made up) stops the report, as a landmark file that
// disagrees with the journal does: throws ReportError naming the file and
// line. An answer whose row is absent is allowed, since the program may end
// between an answer's journal line and its row, but the evidence then
// covers fewer pairs than the answers: the warning returned says how many.
// A folder without both files, or with evidence of an earlier column
// layout, is not checked.
std::optional<std::string> checkEvidenceAgainstJournal(const std::filesystem::path& folder);
