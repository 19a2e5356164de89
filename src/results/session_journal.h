#pragma once

#include <cstdint>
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
//   matchjudge journal 2
//   landmark  bridge  bridge/a.png  bridge/b.png
//   photograph  bridge/a.png  48213  crc32:9f1c04e2
//   photograph  bridge/b.png  51020  crc32:0be7a311
//   judgement bridge  HARRIS  bridge/a.png  bridge/a.png  1
//   judgement bridge  HARRIS  bridge/a.png  bridge/b.png  0
//   undo      bridge  HARRIS  bridge/a.png  bridge/b.png
//
// The "landmark" lines list the data set as it was scanned: every landmark
// with its images in session order, as paths relative to the data set
// folder. A "judgement" names the landmark, the system, the row image and the
// column image and ends with 1 (match) or 0 (mismatch); an "undo" names the
// pair whose judgement it takes back. A session that computes features on
// scaled copies of its photographs says so after the listing, in one line
// "feature-megapixels" with the copies' largest size (as in
// "feature-megapixels  6"), so that a resume computes them alike; without
// it, features are computed at the photographs' own size. A "photograph"
// line (after the landmark lines, before the first answer) gives a listed
// image's size in bytes and a hash of its content, so that a resume can
// tell a photograph that changed since.
//
// A session that judges other systems than the four built in (HARRIS, KLT,
// SIFT, SURF, in this order) names them, in the order judged, in one
// "systems" line before the landmark lines; without it, a journal's
// session judged the four built in:
//
//   matchjudge journal 3
//   systems   SIFT  superpoint
//   landmark  bridge  bridge/a.png  bridge/b.png
//
// The number on the first line is the journal's version: the record kinds
// it may hold. Version 1 has landmark, judgement and undo lines (and the
// feature-megapixels line, which came before versions were counted);
// version 2 adds photograph lines, version 3 the systems line. A journal is
// written in the lowest version that holds its records, so that one of the
// four built-in systems stays readable by a matchjudge of version 2. A reader takes every version up to its
// own and refuses a later one by name, rather than guessing at records it
// does not know; a record kind is only ever added with a new version.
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

// A photograph as it was when the session began.
struct PhotographIdentity {
  std::uint64_t bytes = 0;
  std::string contentHash;  // "crc32:" and 8 hexadecimal digits
  bool operator==(const PhotographIdentity& other) const {
    return bytes == other.bytes && contentHash == other.contentHash;
  }
};

// Image path (relative to the data set folder) to its identity.
using PhotographIdentities = std::map<std::string, PhotographIdentity>;

struct Journal {
  int version = 0;
  // The judged systems in their order, as a systems line names them; none
  // when the journal has none, whose session judged the four built in.
  std::vector<std::string> systems;
  JournalListing listing;
  PhotographIdentities photographs;  // empty in journals of version 1
  // Whether the journal's version has photograph lines (earlier ones have
  // none, and cannot tell a changed photograph).
  bool identifiesPhotographs() const;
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
  // built in; none for one that does.
  static std::unique_ptr<SessionJournal> create(const std::string& path, const JournalListing& listing,
                                                const PhotographIdentities& photographs, std::string& error,
                                                double featureMegapixels = 0,
                                                const std::vector<std::string>& namedSystems = {});
  // create, without photograph lines.
  static std::unique_ptr<SessionJournal> create(const std::string& path, const JournalListing& listing,
                                                std::string& error, double featureMegapixels = 0) {
    return create(path, listing, {}, error, featureMegapixels);
  }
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
  // Whether the journal is deleted, or moved out of its place: its results
  // folder went away under the session (rm -rf, git clean), and no record
  // can be written to it any more. Checked after every write, and whenever
  // asked.
  bool isGone() const { return gone || !isInPlace(); }
  // The sentence that says so, naming the journal.
  std::string goneNotice() const;
  // Why the latest write failed, naming the file.
  const std::string& failure() const { return failureText; }

 private:
  SessionJournal(int fd, std::string path) : fd(fd), path(std::move(path)) {}
  // Writes line; a failure is kept in failedLine and failureText.
  bool append(const std::string& line);
  // append, saying on standard error why it failed.
  bool record(const std::string& line);

  // Whether path still leads to the file written through fd.
  bool isInPlace() const;

  int fd;
  std::string path;
  bool gone = false;
  std::size_t length = 0;  // bytes of whole lines on the disk
  std::string failedLine;
  std::string failureText;
};
