#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "results/results_files.h"

// The journal of a session: every answer and every undo, one line each,
// on disk before the next pair is computed, so that an interrupted session
// can be resumed without losing a single judgement.
//
// The file "session.journal" in the run's folder is UTF-8 text, one record
// per line, fields separated by tabs (a tab, line end or backslash inside a
// field is written \t, \n, \r or \\):
//
//   matchjudge journal 1
//   landmark  bridge  bridge/a.png  bridge/b.png
//   judgement bridge  HARRIS  bridge/a.png  bridge/a.png  1
//   judgement bridge  HARRIS  bridge/a.png  bridge/b.png  0
//   undo      bridge  HARRIS  bridge/a.png  bridge/b.png
//
// A session that judges other systems than the four built in (HARRIS, KLT,
// SIFT, SURF, in this order) writes version 2, which names them, in the
// order judged, in one "systems" record before the landmark lines:
//
//   matchjudge journal 2
//   systems   SIFT  superpoint
//   landmark  bridge  bridge/a.png  bridge/b.png
//
// The "landmark" lines list the data set as it was scanned: every landmark
// with its images in session order, as paths relative to the data set
// folder. A "judgement" names the landmark, the system, the row image and the
// column image and ends with 1 (match) or 0 (mismatch); an "undo" names the
// pair whose judgement it takes back. A session that computes features on
// scaled copies of its photographs says so after the listing, in one line
// "feature-megapixels" with the copies' largest size (as in
// "feature-megapixels  6"), so that a resume computes them alike; without
// it, features are computed at the photographs' own size.
//
// A journal that went through an editor is read as well: a byte-order mark
// at its start and CR LF line ends are accepted, and a last record that
// lacks only its line end is kept.
//
// The session holds a lock (flock) on its journal, so that a second process
// cannot write to the same results folder.

// Landmark name to its image paths relative to the data set folder.
using JournalListing = std::map<std::string, std::vector<std::string>>;

struct JournalEvent {
  bool isUndo = false;
  std::string landmark;
  std::string system;
  std::string rowImage;
  std::string columnImage;
  bool isMatch = false;  // judgements only
  std::size_t line = 0;  // 1-based, for messages
};

struct Journal {
  // The judged systems in their order, as version 2 names them; none for
  // version 1, whose sessions judged the four built-in systems.
  std::vector<std::string> systems;
  JournalListing listing;
  double featureMegapixels = 0;  // 0: the photographs' own size
  std::vector<JournalEvent> events;
  // Bytes up to the end of the last whole record; a torn last line (the
  // program died while writing it) lies beyond.
  std::size_t wholeLinesLength = 0;
  bool tornLastLine = false;
};

class JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks the form of a journal; a torn last line is left out.
// Throws JournalError naming the file and line of the first fault, quoting
// at most a short printable excerpt of what it found.
Journal readJournal(const std::string& path);

class SessionJournal {
 public:
  static constexpr const char* fileName = ResultsFiles::journal;

  // Starts a new journal at path listing the data set and, above 0, the
  // size features are computed at, with its header on the disk; null when
  // the file exists already, cannot be created or its header cannot be
  // written (error says why; nothing is left behind). namedSystems: the
  // judged systems, in order, of a session that does not judge the four
  // built in (version 2); none for one that does (version 1).
  static std::unique_ptr<SessionJournal> create(const std::string& path, const JournalListing& listing,
                                                std::string& error, double featureMegapixels = 0,
                                                const std::vector<std::string>& namedSystems = {});
  // Takes the existing journal at path for this process, changing nothing
  // yet; null when it is no regular file or another process holds it (error
  // names that process).
  static std::unique_ptr<SessionJournal> take(const std::string& path, std::string& error);
  // take, then continueAfter.
  static std::unique_ptr<SessionJournal> reopen(const std::string& path, std::size_t wholeLinesLength,
                                                std::string& error);

  ~SessionJournal();
  SessionJournal(const SessionJournal&) = delete;
  SessionJournal& operator=(const SessionJournal&) = delete;

  // Continues after the first wholeLinesLength bytes: a torn last line
  // beyond them is dropped, a last record without its line end gets one.
  bool continueAfter(std::size_t wholeLinesLength, std::string& error);

  // Each returns true once its line is on the disk. A line that cannot be
  // written is cut back off the file, reported on standard error and kept
  // for retryFailedRecord; no other record is written until it is.
  bool recordJudgement(const std::string& landmark, const std::string& system, const std::string& rowImage,
                       const std::string& columnImage, bool isMatch);
  bool recordUndo(const std::string& landmark, const std::string& system, const std::string& rowImage,
                  const std::string& columnImage);
  bool retryFailedRecord();
  bool hasFailedRecord() const { return !failedLine.empty(); }
  // Why the latest write failed, naming the file.
  const std::string& failure() const { return failureText; }

 private:
  SessionJournal(int fd, std::string path) : fd(fd), path(std::move(path)) {}
  // Writes line; a failure is kept in failedLine and failureText.
  bool append(const std::string& line);
  // append, saying on standard error why it failed.
  bool record(const std::string& line);

  int fd;
  std::string path;
  std::size_t length = 0;  // bytes of whole lines on the disk
  std::string failedLine;
  std::string failureText;
};
