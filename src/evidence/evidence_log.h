#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "evidence/evidence_csv.h"
#include "results/results_files.h"
#include "results/session_journal.h"

// An evidence.csv that does not belong to the journal it is resumed with.
class EvidenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An answer of the journal, in session order, and whether a later undo
// took it back.
struct JournalAnswer {
  AnsweredPair pair;
  bool takenBack = false;
};

// The answers of journal, with image names as the rows give them.
std::vector<JournalAnswer> journalAnswers(const Journal& journal);

// How evidence.csv continues a resumed session, worked out before anything
// in the results folder changes.
struct EvidenceResume {
  std::string path;
  std::vector<CsvRow> rows;  // the rows kept, taken back as the journal says
  // The file differs from header and rows (a torn last row, a taken-back
  // mark it lacks, no file at all) and is written anew.
  bool rewrite = false;
  // Answers of the journal whose rows never reached the file: the program
  // ended between the journal's line and the row.
  std::size_t missingRows = 0;
};

// Compares the file at path, when there is one, with the journal's
// answers: its rows must be those of the answers, in order, where an
// answer may lack its row. Throws EvidenceError naming the file and the
// first row that is not an answer's.
EvidenceResume planEvidenceResume(const std::string& path, const std::vector<JournalAnswer>& answers);

// evidence.csv of a session: one row per answer, on the disk before the
// next pair is shown. A row is appended whole by one write and synced; an
// undo marks the row it takes back and rewrites the file through a
// temporary file and a rename. The evidence is derived data: a failed
// write is reported once and the session goes on.
class EvidenceLog {
 public:
  static constexpr const char* fileName = ResultsFiles::evidence;
  static constexpr const char* folderName = ResultsFiles::evidenceFolder;
  // The evidence file of a new session in resultsFolder.
  static std::string pathFor(const std::string& resultsFolder);
  // The evidence file of an existing results folder, in either place.
  static std::string pathIn(const std::string& resultsFolder);

  // Starts the file at path with its header, creating its folder; null when
  // it exists already or cannot be created (error says why).

  static std::unique_ptr<EvidenceLog> create(const std::string& path, std::string& error);
  // Continues the file as resume says.
  static std::unique_ptr<EvidenceLog> resume(const EvidenceResume& resume, std::string& error);

  ~EvidenceLog();
  EvidenceLog(const EvidenceLog&) = delete;
  EvidenceLog& operator=(const EvidenceLog&) = delete;

  void recordAnswer(const AnsweredPair& pair, const PairEvidence& evidence, const PairTimes& times);
  // Marks the latest row of the pair that is not taken back yet.
  void recordUndo(const std::string& landmark, const std::string& system, const std::string& rowImage,
                  const std::string& columnImage);

 private:
  EvidenceLog(int fd, std::string path, std::vector<CsvRow> rows)
      : fd(fd), path(std::move(path)), rows(std::move(rows)) {}
  static std::unique_ptr<EvidenceLog> openForAppending(const std::string& path, std::vector<CsvRow> rows,
                                                       std::string& error);
  void reportFailure(const std::string& what);

  int fd;
  std::string path;
  std::vector<CsvRow> rows;  // every row but the header, as in the file
  bool failureReported = false;
};
