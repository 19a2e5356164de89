#pragma once

#include <string>

#include "dataset/file_finder.h"
#include "evaluation/pair_visit.h"
#include "results/results_recorder.h"
#include "views/correspondence_viewer.h"
#include "views/picture_display.h"

// The one evaluator of a session: walks every landmark, feature system and
// ordered image pair, shows each pair and records the operator's answer.
class Evaluator {
 public:
  Evaluator(PictureDisplay& display, const std::string& baseFolder);

  // Judges the whole data set. Returns false when the operator closed the
  // window before the end; the blocks finished until then are on disk.
  bool run(const LandmarkMap& imageFiles);

  int drawIntensity = 255;  // grey level of the marks: 0, 5 ... 255
  CorrespondenceViewer viewer;
  ResultsRecorder recorder;

 private:
  // Waits for the operator's keys until the pair is judged or the row's
  // previous judgement is taken back.
  PairOutcome judgePair(PairVisit& pair, bool& canUndo, SystemProgress& progress);
  void showFlannMatches(PairVisit& pair);

  PictureDisplay& display;
};
