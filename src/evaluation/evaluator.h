#pragma once

#include <chrono>
#include <string>

#include "dataset/file_finder.h"
#include "evaluation/judged_systems.h"
#include "evaluation/pair_source.h"
#include "evaluation/pair_visit.h"
#include "evaluation/session_replay.h"
#include "evidence/evidence_log.h"
#include "evidence/ground_truth.h"
#include "results/results_recorder.h"
#include "results/session_journal.h"
#include "views/correspondence_viewer.h"
#include "views/picture_display.h"

// What a session is run with besides its window and its landmark files.
// Whatever a pointer names must outlive Evaluator::run.
struct SessionSettings {
  // Where every answer goes the moment it is given; none in some tests.
  SessionJournal* journal = nullptr;
  // The answers of an interrupted session, whose walk carries on after them
  // (the blocks it completed are skipped, the block it was in is restored);
  // none for a new session.
  const ResumePlan* resumePlan = nullptr;
  // Where the evidence on every answered pair goes, after the journal's line.
  EvidenceLog* evidence = nullptr;
  // The data set's homographies, when it has some.
  const GroundTruth* groundTruth = nullptr;
  // Compute the next pairs while the operator looks at one.
  bool prefetch = true;
  // Above 0: features computed on copies of the photographs scaled to at
  // most this many megapixels.
  double featureMegapixels = 0;
  // How long a new pair stays on screen before its keys count; the keys
  // pressed meanwhile are dropped.
  std::chrono::milliseconds minimumView{0};
  // What is judged, in this order (the resume plan's journal judged the same).
  JudgedSystems systems = builtInSystems();
};

// The one evaluator of a session: walks every landmark, feature system and
// ordered image pair, shows each pair and records the operator's answer.
class Evaluator {
 public:
  Evaluator(PictureDisplay& display, ResultsRecorder recorder, const SessionSettings& settings = {});

  // Judges the whole data set; listing names its images as the journal does
  // (listingOf the data set folder). Returns false when the
  // operator closed the window before the end, or quit while the journal
  // could not be written; the blocks finished until then are on disk (or
  // kept by the recorder), and the journal holds every answer it took.
  // Throws std::runtime_error naming the pair when computing or showing a
  // pair fails.
  bool run(const LandmarkMap& imageFiles, const JournalListing& listing);

  int drawIntensity = 255;  // grey level of the marks: 0, 5 ... 255
  CorrespondenceViewer viewer;
  ResultsRecorder recorder;

 private:
  struct Session;

  void enterLandmark(Session& session, const PairPosition& at);
  void enterBlock(Session& session, const PairPosition& at);
  void enterRow(Session& session, const PairPosition& at);
  // Computes the pair and shows its first view.
  PairVisit showPair(Session& session, const PairPosition& at);
  // Waits for the operator's keys until the pair is judged or, when canUndo,
  // the row's latest judgement is taken back.
  PairOutcome judgePair(PairSource& source, PairVisit& pair, bool canUndo);
  // The console lines of a recorded answer to pair: what was recorded and
  // how far the block is.
  void announceAnswer(const PairVisit& pair, bool isMatch);
  void showFlannMatches(PairSource& source, PairVisit& pair);
  // Puts the evidence on pair into the status line when the operator asked
  // for it, or takes it out.
  void placeEvidence(const PairVisit& pair);
  // Draws the view of viewKey ('c', 'd', 'f', 'k', 'm' or 'r') anew.
  void showView(PairSource& source, PairVisit& pair, int viewKey);
  // After the journal refused a line: no answer is taken until the
  // operator has it written ('t' or Enter) or quits ('q', or closes the
  // window); false when quit.
  bool waitForJournal();

  PictureDisplay& display;
  // The operator's 'e': judging is blind to the evidence until asked; once
  // asked, every pair shows it until 'e' again.
  bool evidenceShown = false;
  const SessionSettings settings;
};
