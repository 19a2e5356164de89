#include "evaluation/evaluator.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "evaluation/answer_recorder.h"
#include "evaluation/elapsed_time.h"
#include "evaluation/pair_drawing.h"
#include "evaluation/pair_source.h"
#include "parallel/parallel_loop.h"
#include "views/correspondence_pictures.h"
#include "views/window_keys.h"

namespace {

const char* const landmarkRule = "===============================================";

std::vector<const std::vector<std::string>*> pathsInWalkOrder(const LandmarkMap& imageFiles) {
  std::vector<const std::vector<std::string>*> paths;
  for (const auto& [landmark, landmarkPaths] : imageFiles) paths.push_back(&landmarkPaths);
  return paths;
}

// The views the pair source draws ahead, as the viewer draws them.
class WindowDrawing : public PairDrawing {
 public:
  explicit WindowDrawing(CorrespondenceViewer& viewer) : viewer(viewer) {}
  cv::Mat firstView(const PairInput& pair, const PairResults& results, int drawIntensity,
                    int markWeight) const override {
    return filteredMatchesPicture(pair.rowImage.image, pair.columnImage.image, results.matches, results.dispgrad,
                                  results.median, results.dispGradFactor, drawIntensity, markWeight);
  }
  cv::Mat flannView(const PairInput& pair, const std::vector<cv::DMatch>& matches) const override {
    return flannMatchesPicture(pair.rowImage.image, pair.rowKeypoints(), pair.columnImage.image,
                               pair.columnKeypoints(), matches);
  }
  void scaleAhead(const PairInput& pair) const override {
    viewer.scaleAhead(pair.rowImage.image, pair.columnImage.image);
  }

 private:
  CorrespondenceViewer& viewer;
};

}  // namespace

// The state of one run: the walk, what is computed for it, and the landmark
// and block being judged.
struct Evaluator::Session {
  Session(const LandmarkMap& imageFiles, const JournalListing& listing, const SessionSettings& settings,
          ResultsRecorder& landmarkFiles, CorrespondenceViewer& viewer)
      : walk(imageFiles, systemNamesOf(settings.systems)),
        journalPaths(listing),
        landmarkPaths(pathsInWalkOrder(imageFiles)),
        drawing(viewer),
        source(walk, landmarkPaths, settings.groundTruth, drawing, settings.prefetch, settings.featureMegapixels,
               settings.systems),
        answers(landmarkFiles, settings.journal, settings.evidence) {}

  const std::vector<std::string>& paths(const PairPosition& at) const { return *landmarkPaths[at.landmark]; }
  // The pair at as the results name it.
  RecordedPair recorded(const PairPosition& at) const {
    const std::vector<std::string>& relativePaths = journalPaths.at(walk.landmarkName(at.landmark));
    return {walk.landmarkName(at.landmark), walk.systemName(at.system), relativePaths[at.row],
            relativePaths[at.column],       imageNames[at.row],           imageNames[at.column]};
  }

  const SessionWalk walk;
  const JournalListing journalPaths;  // relative to the data set folder
  const std::vector<const std::vector<std::string>*> landmarkPaths;  // in walk order
  const WindowDrawing drawing;
  PairSource source;
  AnswerRecorder answers;

  std::vector<std::string> imageNames;  // of the landmark being judged
  // Time spent on the row image's features, counted with the next pair.
  double rowFeaturesMs = 0;
};

Evaluator::Evaluator(PictureDisplay& display, ResultsRecorder recorder, const SessionSettings& settings)
    : viewer(display), recorder(std::move(recorder)), display(display), settings(settings) {}

bool Evaluator::run(const LandmarkMap& imageFiles, const JournalListing& listing) {
  Session session(imageFiles, listing, settings, recorder, viewer);
  const SessionWalk& walk = session.walk;
  const ResumePlan* const resumePlan = settings.resumePlan;
  WalkCursor cursor = resumePlan ? WalkCursor(walk, walk.pairAt(resumePlan->answers.size()), resumePlan->canUndo)
                                 : WalkCursor(walk);
  std::optional<PairPosition> previous;  // the pair visited last
  while (!cursor.done()) {
    const PairPosition at = cursor.pair();
    const std::string& systemName = walk.systemName(at.system);
    std::optional<PairVisit> pair;
    std::chrono::steady_clock::time_point shown;
    PairOutcome outcome;
    try {
      session.source.moveTo(at, cv::theRNG().state);
      if (!previous || previous->landmark != at.landmark) enterLandmark(session, at);
      if (!previous || !SessionWalk::sameBlock(*previous, at)) enterBlock(session, at);
      if (!previous || !SessionWalk::sameRow(*previous, at)) enterRow(session, at);
      previous = at;
      pair.emplace(showPair(session, at));
      shown = std::chrono::steady_clock::now();
      outcome = judgePair(session.source, *pair, cursor.canUndo());
    } catch (const std::exception& error) {
      // Whatever a library raises for one pair ends the session as a closed
      // window would, naming the pair.
      throw std::runtime_error("the pair " + session.paths(at)[at.row] + " and " + session.paths(at)[at.column] +
                               " (" + systemName + ") could not be computed or shown: " + error.what());
    }
    if (outcome == PairOutcome::windowClosed) return false;
    const AnswerRecorder::JournalWait journalWait = [this] { return waitForJournal(); };
    if (outcome == PairOutcome::undone) {
      cursor.undo();
      const PairPosition& again = cursor.pair();
      viewer.status.lastAction = undoneAction(session.imageNames[again.row], session.imageNames[again.column]);
      if (!session.answers.recordUndo(session.recorded(again), journalWait)) return false;
      continue;
    }
    const bool isMatch = outcome == PairOutcome::judgedMatch;
    viewer.status.lastAction = recordedAction(isMatch, session.imageNames[at.row], session.imageNames[at.column]);
    const PairTimes times{pair->results.computeMs, millisecondsSince(shown)};
    if (!session.answers.recordAnswer(session.recorded(at), isMatch, pair->results.evidence, times, journalWait)) {
      return false;
    }
    // The console tells of an answer only once the journal holds it.
    announceAnswer(*pair, isMatch);
    cursor.answer();
    if (!SessionWalk::sameRow(at, cursor.pair())) std::cout << std::endl;
  }
  return true;
}

void Evaluator::enterLandmark(Session& session, const PairPosition& at) {
  const std::string& landmark = session.walk.landmarkName(at.landmark);
  std::cout << "Landmark : " << landmark << std::endl;
  std::cout << landmarkRule << std::endl;
  session.answers.enterLandmark(landmark);
  session.imageNames = imageNamesFromPaths(session.paths(at));
}

void Evaluator::enterBlock(Session& session, const PairPosition& at) {
  const std::string& systemName = session.walk.systemName(at.system);
  std::cout << "Feature System: " << systemName << std::endl;
  // Answers given before the session was interrupted go back into the
  // block as they were, without their pairs being shown again.
  const ResumePlan* const resumePlan = settings.resumePlan;
  const std::vector<bool> earlier =
      resumePlan ? blockAnswers(*resumePlan, session.walk, session.walk.blockStart(at)) : std::vector<bool>{};
  session.answers.enterBlock(systemName, session.imageNames, earlier);
}

void Evaluator::enterRow(Session& session, const PairPosition& at) {
  session.rowFeaturesMs = session.source.reachImage(at, at.row);
}

PairVisit Evaluator::showPair(Session& session, const PairPosition& at) {
  const SessionWalk& walk = session.walk;
  viewer.enterPair({walk.landmarkName(at.landmark), at.landmark + 1, walk.landmarkCount(),
                    walk.systemName(at.system), static_cast<std::size_t>(at.system) + 1, static_cast<std::size_t>(walk.systemCount()),
                    session.imageNames[at.row], session.imageNames[at.column], walk.pairInBlock(at) + 1,
                    walk.blockPairCount(at.landmark), walk.ordinal(at), walk.ordinal(walk.end())},
                   !session.source.computed(at));
  const double featuresMs = session.source.reachImage(at, at.column) + session.rowFeaturesMs;
  session.rowFeaturesMs = 0;
  const PairInput input = session.source.input(at);
  std::cout << "Computing matches for " << input.rowImage.getDisplayName() << " and "
            << input.columnImage.getDisplayName() << std::endl;

  PairVisit pair{input, session.source.results(at), session.walk, at};
  pair.results.computeMs += featuresMs;
  placeEvidence(pair);
  // The pairs ahead are drawn at full size in the marks as they are now;
  // should the marks have changed since this pair was drawn, it is drawn
  // again. A pair that the window shows smaller is drawn at that size, which
  // is quick, and shows its marks as thin as they are at full size; while
  // the window shows pairs smaller, no view is drawn ahead at full size at
  // all (for photographs of many megapixels that would take a quarter of a
  // second a pair, and the 'm' view ten seconds, for nothing).
  constexpr int fullSizeMarks = 1;
  constexpr int noMarks = 0;
  const bool fullSize = viewer.drawsAtFullSize(input.rowImage.image, input.columnImage.image);
  session.source.drawViewsAheadWith(drawIntensity, fullSize ? fullSizeMarks : noMarks);
  const cv::Mat firstView = fullSize ? session.source.firstView(at, drawIntensity, fullSizeMarks) : cv::Mat();
  if (firstView.empty()) {
    const ForegroundWork drawing;  // the worker's loops give way meanwhile
    viewer.showFilteredMatches(input.rowImage.image, input.columnImage.image, pair.results.matches,
                               pair.results.dispgrad, pair.results.median, pair.results.dispGradFactor, drawIntensity);
  } else {
    viewer.showFilteredPicture(firstView, input.rowImage.image, drawIntensity);
  }
  // Keys typed while the pair was being computed were meant for the pair
  // before, and a pair must have been seen to be judged; from the next line
  // on, keys count. Taking back the answer before judges nothing: 'u' acts
  // at once.
  session.source.shown(at);
  pair.key = display.discardPendingKeys(settings.minimumView, keys::undo);
  std::cout << "Done computing matches" << std::endl;
  return pair;
}
