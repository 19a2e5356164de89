#pragma once

#include <string>

#include "dataset/file_finder.h"
#include "dataset/image_file.h"
#include "evaluation/pair_visit.h"
#include "evaluation/session_replay.h"
#include "results/results_recorder.h"
#include "results/session_journal.h"
#include "views/correspondence_viewer.h"
#include "views/picture_display.h"

// The one evaluator of a session: walks every landmark, feature system and
// ordered image pair, shows each pair and records the operator's answer.
class Evaluator {
 public:
  Evaluator(PictureDisplay& display, ResultsRecorder recorder);

  // Judges the whole data set, scanned from folder. Returns false when the
  // operator closed the window before the end; the blocks finished until
  // then are on disk, and the journal holds every answer.
  bool run(const LandmarkMap& imageFiles, const std::string& folder);

  int drawIntensity = 255;  // grey level of the marks: 0, 5 ... 255
  CorrespondenceViewer viewer;
  ResultsRecorder recorder;
  // Where every answer goes the moment it is given; none in some tests.
  SessionJournal* journal = nullptr;
  // The answers of an interrupted session: blocks it completed are skipped,
  // the block it was in is restored and carried on.
  const ResumePlan* resumePlan = nullptr;

 private:
  struct LandmarkWalk;
  struct RowWalk;

  // One system's block of a landmark; false when the window was closed.
  bool judgeSystem(LandmarkWalk& walk, int systemIndex, FeatureSystem& system);
  // The pairs of a row from firstColumn on; false when the window was closed.
  bool judgeRow(RowWalk& walk, std::size_t firstColumn, SystemProgress& progress);
  // Waits for the operator's keys until the pair is judged or the row's
  // previous judgement is taken back.
  PairOutcome judgePair(PairVisit& pair, bool& canUndo, SystemProgress& progress);
  void showFlannMatches(PairVisit& pair);
  const BlockProgress* replayed(const std::string& landmark, int systemIndex) const;

  PictureDisplay& display;
};
