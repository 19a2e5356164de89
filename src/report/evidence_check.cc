/*
 * Compares evidence.csv with the session journal by planning a resume from the two, without
 * resuming anything. The plan either throws, which becomes a ReportError, or tells how many
 * journal answers have no row, which becomes a warning text.
 */
#include "report/evidence_check.h"

#include "evidence/evidence_csv.h"
#include "evidence/evidence_log.h"
#include "report/csv_records.h"
#include "report/evidence_reader.h"
#include "report/judgements.h"
#include "report/results_file_reader.h"
#include "results/session_journal.h"

namespace fs = std::filesystem;

std::optional<std::string> checkEvidenceAgainstJournal(const fs::path& folder) {
  const fs::path evidencePath = EvidenceLog::pathIn(folder.string());
  const fs::path journalPath = folder / SessionJournal::fileName;
  if (!fs::is_regular_file(evidencePath) || !fs::is_regular_file(journalPath)) return std::nullopt;
  const std::vector<CsvRecord> records =
      parseCsvRecords(readWholeFile(evidencePath), evidencePath.string());
  // Checked before planning, so that a file with another header is passed over instead of being
  // reported as a contradiction.
  if (records.empty() || records.front().fields != evidenceHeader()) return std::nullopt;
  EvidenceResume plan;
  try {
    plan = planEvidenceResume(evidencePath.string(),
                              journalAnswers(readJournal(journalPath.string())));
  } catch (const EvidenceError& error) {
    // The evidence error is given the journal's path as well, since the fault is a disagreement
    // between the two files.
    throw ReportError(std::string(error.what()) + " (" + journalPath.string() + ")");
  } catch (const JournalError& error) {
    throw ReportError(error.what());
  }
  if (plan.missingRows == 0) return std::nullopt;
  return evidencePath.string() + " lacks the rows of " + std::to_string(plan.missingRows) +
         (plan.missingRows == 1 ? " answer" : " answers") + " of " + journalPath.string() +
         "; the evidence tables leave those pairs out";
}
