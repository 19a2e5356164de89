/*
 * Keeps a CSV file of evidence rows in step with the answers of a session journal. A new session
 * starts with create; a resumed one turns the journal into answers, has planEvidenceResume match
 * the file's rows against them without writing anything, and passes that plan to resume. The log
 * holds its rows in memory as well, because an undo rebuilds the whole file from them. Opening
 * failures go back to the caller through error, while failures during the session only reach
 * stderr.
 */
#include "evidence/evidence_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "dataset/image_file.h"
#include "results/durable_file.h"
#include "results/regular_file.h"
#include "results/text_excerpt.h"

namespace {

// The mode asked for at creation: the owner writes, others read, less what the process's umask
// removes.
constexpr mode_t evidenceMode = 0644;

// Leaves isMatch out, since an undo is matched by its pair and not by the answer that was given.
bool samePair(const AnsweredPair& pair, const std::string& landmark, const std::string& system,
              const std::string& rowImage, const std::string& columnImage) {
  return pair.landmark == landmark && pair.system == system && pair.rowImage == rowImage &&
         pair.columnImage == columnImage;
}

std::string fileText(const std::vector<CsvRow>& rows) {
  std::string text = csvRecord(evidenceHeader());
  for (const CsvRow& row : rows) text += csvRecord(row);
  return text;
}

}  // namespace

std::vector<JournalAnswer> journalAnswers(const Journal& journal) {
  std::vector<JournalAnswer> answers;
  for (const JournalEvent& event : journal.events) {
    const std::string rowImage = imageNameFromPath(event.rowImage);
    const std::string columnImage = imageNameFromPath(event.columnImage);
    if (!event.isUndo) {
      answers.push_back({{event.landmark, event.system, rowImage, columnImage, event.isMatch}, false});
      continue;
    }
    // Searching from the newest answer makes an undo hit the latest one of the pair still
    // standing. After two answers to one pair and two undos, the first undo marks the second
    // answer; the second undo skips it and marks the first. An undo that finds no answer changes
    // nothing.
    for (auto answer = answers.rbegin(); answer != answers.rend(); ++answer) {
      if (!answer->takenBack && samePair(answer->pair, event.landmark, event.system, rowImage, columnImage)) {
        answer->takenBack = true;
        break;
      }
    }
  }
  return answers;
}

EvidenceResume planEvidenceResume(const std::string& path, const std::vector<JournalAnswer>& answers) {
  EvidenceResume resume;
  resume.path = path;
  std::ifstream in(path, std::ios::binary);
  // With nothing to read, the plan is a file of the header alone, and every answer counts as
  // missing its row.
  if (!in) {
    resume.rewrite = true;
    resume.missingRows = answers.size();
    return resume;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CsvText csv = readCsv(text);
  // Only a last record that was cut off is tolerated; other faults in the CSV end the resume.
  if (csv.fault && !csv.lastRecordUnended) {
    throw EvidenceError(path + " line " + std::to_string(csv.fault->line) + ": " + csv.fault->what);
  }
  // A row cut short is written again from the rows before it.
  resume.rewrite = csv.lastRecordUnended;
  if (csv.lastRecordUnended) csv.records.pop_back();
  // No record is left when the file was empty or held only a torn header; the rewrite then
  // supplies the header. The loop below does not run in that case.
  if (csv.records.empty()) {
    resume.rewrite = true;
  } else if (csv.records.front().fields != evidenceHeader()) {
    throw EvidenceError(path + " line 1: not the header of an evidence file");
  }
  // Rows follow the answers in order; an answer whose row never reached
  // the file (the program ended in between) is skipped.
  std::size_t next = 0;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    CsvRow& row = csv.records[i].fields;
    AnsweredPair pair;
    const std::string where = path + " line " + std::to_string(csv.records[i].line) + ": ";
    if (!answeredPairOfRow(row, pair)) throw EvidenceError(where + "not a row of an evidence file");
    // The search starts behind the answer matched last, so rows must keep the journal's order and
    // no answer serves two rows. With answers A, B, C and rows A, C, the second row starts at
    // index 1, passes B and matches C at index 2; next becomes 3 and missingRows 3 - 2 = 1.
    std::size_t answer = next;
    while (answer < answers.size() && !(answers[answer].pair == pair)) ++answer;
    if (answer == answers.size()) {
      throw EvidenceError(where + "the answer " + std::string(pair.isMatch ? "1" : "0") + " to " +
                          printableExcerpt(pair.system) + " (" + printableExcerpt(pair.rowImage) + ", " +
                          printableExcerpt(pair.columnImage) + ") is not among the journal's answers" +
                          (next > 0 ? " after its answer " + std::to_string(next) : std::string()));
    }
    // The journal decides whether an answer is taken back. A row that disagrees is corrected in
    // memory, and the rewrite brings the correction to the file.
    if (isTakenBack(row) != answers[answer].takenBack) {
      setTakenBack(row, answers[answer].takenBack);
      resume.rewrite = true;
    }
    resume.rows.push_back(std::move(row));
    next = answer + 1;
  }
  // Cannot fall below zero, because each row kept has used up an answer of its own.
  resume.missingRows = answers.size() - resume.rows.size();
  return resume;
}

// Without O_CREAT the file must exist already, and O_APPEND puts each write at the current end.
// The log returned owns fd and closes it in its destructor.
std::unique_ptr<EvidenceLog> EvidenceLog::openForAppending(const std::string& path, std::vector<CsvRow> rows,
                                                           std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot continue " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<EvidenceLog>(new EvidenceLog(fd, path, std::move(rows)));
}

std::string EvidenceLog::pathFor(const std::string& resultsFolder) {
  return (std::filesystem::path(resultsFolder) / folderName / fileName).string();
}

// The file directly in resultsFolder is chosen only while the folder folderName does not exist
// there; otherwise the path is that of pathFor. symlink_status looks at the entry itself, so a
// link whose target is gone still counts as present.
std::string EvidenceLog::pathIn(const std::string& resultsFolder) {
  const std::filesystem::path earlier = std::filesystem::path(resultsFolder) / fileName;
  std::error_code ignored;
  const bool earlierLayout = std::filesystem::exists(std::filesystem::symlink_status(earlier, ignored)) &&
                             !std::filesystem::exists(std::filesystem::path(resultsFolder) / folderName, ignored);
  return earlierLayout ? earlier.string() : pathFor(resultsFolder);
}

std::unique_ptr<EvidenceLog> EvidenceLog::create(const std::string& path, std::string& error) {
  if (!makeFolderOf(path, error)) return nullptr;
  // O_EXCL makes the call fail when the path exists, so rows from another session are not
  // overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, evidenceMode);
  const int failure = fd < 0 ? errno : writeAllAndSync(fd, csvRecord(evidenceHeader()));
  if (failure != 0) {
    error = "cannot create " + path + ": " + std::strerror(failure);
    // The file is removed only if this call opened it. When open fails because the file exists, fd
    // is negative and that file stays untouched.
    if (fd >= 0) {
      ::close(fd);
      ::unlink(path.c_str());
    }
    return nullptr;
  }
  syncFolderOf(path);
  return std::unique_ptr<EvidenceLog>(new EvidenceLog(fd, path, {}));
}

std::unique_ptr<EvidenceLog> EvidenceLog::resume(const EvidenceResume& resume, std::string& error) {
  // The rewrite has to come before the opening: a descriptor opened earlier would go on writing to
  // the replaced file.
  if (resume.rewrite) {
    if (!makeFolderOf(resume.path, error) || !replaceFileDurably(resume.path, fileText(resume.rows), error)) return nullptr;
  }
  return openForAppending(resume.path, resume.rows, error);
}

EvidenceLog::~EvidenceLog() {
  // fd is negative when reopening after an undo has failed, and there is then nothing to close.
  if (fd >= 0) ::close(fd);
}

void EvidenceLog::recordAnswer(const AnsweredPair& pair, const PairEvidence& evidence, const PairTimes& times) {
  // The row joins the list before the write and stays there if the write fails, so the rewrite of
  // a later undo can still bring it to the file. Without an open file, EBADF stands in for the
  // write's error.
  rows.push_back(evidenceRow(pair, evidence, times));
  const int failure = fd < 0 ? EBADF : writeAllAndSync(fd, csvRecord(rows.back()));
  if (failure != 0) reportFailure("cannot write " + path + ": " + std::strerror(failure));
}

// Marks the row in memory first and then replaces the file with the full list. If replacing fails,
// the mark remains in rows for the next rewrite, and fd is left as it was.
void EvidenceLog::recordUndo(const std::string& landmark, const std::string& system, const std::string& rowImage,
                             const std::string& columnImage) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    AnsweredPair pair;
    if (answeredPairOfRow(*row, pair) && !isTakenBack(*row) &&
        samePair(pair, landmark, system, rowImage, columnImage)) {
      setTakenBack(*row, true);
      break;
    }
  }
  // The rename leaves fd writing to the replaced file: the new one is
  // opened for the rows to come.
  std::string error;
  if (!replaceFileDurably(path, fileText(rows), error)) {
    reportFailure(error);
    return;
  }
  if (fd >= 0) ::close(fd);
  // If this fails, fd stays negative: later answers are kept in rows only, until another undo
  // rewrites the file and tries to open it again.
  fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) reportFailure("cannot reopen " + path + ": " + std::strerror(errno));
}

// Failed appends, rewrites and reopenings share one flag that is not reset, so only the first of
// them is printed, even if a later one has another cause.
void EvidenceLog::reportFailure(const std::string& what) {
  if (failureReported) return;
  failureReported = true;
  std::cerr << "matchjudge: " << what << "; the answers still reach the journal and the results files"
            << std::endl;
}
