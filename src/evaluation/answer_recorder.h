#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "evidence/evidence_log.h"
#include "results/landmark_block.h"
#include "results/results_recorder.h"
#include "results/session_journal.h"

// A pair of the walk as the results name it: the journal by its images'
// paths relative to the data set folder, the landmark files and the
// evidence by the images' names.
struct RecordedPair {
  std::string landmark;
  std::string system;
  std::string rowPath, columnPath;
  std::string rowName, columnName;
};

// The one place an answer, or an undo, is recorded: in the session journal,
// in the evidence log and in the block being written, which goes to its
// landmark file when its last answer is given.
//
// The order keeps every answer: the journal's line first, since a resume
// rebuilds everything else from the journal; the evidence row after it, so
// that evidence.csv never holds an answer the journal lacks (a row the
// journal has and the file lacks is reported on resume); the block last,
// written when it ends. Nothing of an answer whose journal line could not
// be written is recorded anywhere.
class AnswerRecorder {
 public:
  // Called while the journal refuses a line; false when the operator gives
  // up, true once the line is written.
  using JournalWait = std::function<bool()>;

  // journal and evidence may be null (in some tests); everything must
  // outlive the recorder.
  AnswerRecorder(ResultsRecorder& landmarkFiles, SessionJournal* journal, EvidenceLog* evidence);

  // The landmark whose blocks are written next.
  void enterLandmark(const std::string& landmark);
  // The block of systemName over imageNames begins, holding earlier (the
  // answers given to its first pairs before the session was interrupted).
  void enterBlock(const std::string& systemName, const std::vector<std::string>& imageNames,
                  const std::vector<bool>& earlier);

  // Records the answer to pair, with its evidence and timings; false when
  // the journal refused the line and waitForJournal gave up.
  bool recordAnswer(const RecordedPair& pair, bool isMatch, const PairEvidence& evidence, const PairTimes& times,
                    const JournalWait& waitForJournal);
  // Takes back the latest answer, that to pair, which belongs to the
  // current row; false as recordAnswer.
  bool recordUndo(const RecordedPair& pair, const JournalWait& waitForJournal);

 private:
  ResultsRecorder& landmarkFiles;
  SessionJournal* const journal;
  EvidenceLog* const evidence;
  std::string landmark;  // of the block being written
  std::optional<LandmarkBlock> block;
};
