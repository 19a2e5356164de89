/*
 * Passes each answer or undo to the journal, then the evidence log, then the block in memory, and
 * hands a completed block to the landmark files. A landmark and a block must have been entered
 * before the first answer, since the block is used without a check.
 */
#include "evaluation/answer_recorder.h"

AnswerRecorder::AnswerRecorder(ResultsRecorder& landmarkFiles, SessionJournal* journal, EvidenceLog* evidence)
    : landmarkFiles(landmarkFiles), journal(journal), evidence(evidence) {}

void AnswerRecorder::enterLandmark(const std::string& name) { landmark = name; }

void AnswerRecorder::enterBlock(const std::string& systemName, const std::vector<std::string>& imageNames,
                                const std::vector<bool>& earlier) {
  block.emplace(systemName, imageNames, earlier);
}

bool AnswerRecorder::recordAnswer(const RecordedPair& pair, bool isMatch, const PairEvidence& pairEvidence,
                                  const PairTimes& times, const JournalWait& waitForJournal) {
  // The wait runs only after a refused line; when it gives up, the return leaves evidence and
  // block untouched, so neither gets ahead of the journal.
  if (journal && !journal->recordJudgement(pair.landmark, pair.system, pair.rowPath, pair.columnPath, isMatch) &&
      !waitForJournal()) {
    return false;
  }
  if (evidence) {
    evidence->recordAnswer({pair.landmark, pair.system, pair.rowName, pair.columnName, isMatch}, pairEvidence, times);
  }
  block->record(isMatch);
  // A block that could not be written before goes first.
  if (landmarkFiles.hasKeptBlocks()) landmarkFiles.writeKeptBlocks();
  if (block->complete()) landmarkFiles.appendBlock(landmark, block->text());
  return true;
}

bool AnswerRecorder::recordUndo(const RecordedPair& pair, const JournalWait& waitForJournal) {
  // Same order as for an answer: an undo the journal lacks changes nothing else.
  if (journal && !journal->recordUndo(pair.landmark, pair.system, pair.rowPath, pair.columnPath) && !waitForJournal()) {
    return false;
  }
  if (evidence) evidence->recordUndo(pair.landmark, pair.system, pair.rowName, pair.columnName);
  block->undo();
  return true;
}
