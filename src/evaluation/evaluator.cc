#include "evaluation/evaluator.h"

#include <array>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "dataset/image_cache.h"
#include "evaluation/block_writer.h"
#include "features/feature_system_factory.h"

namespace {

const char* const landmarkRule = "===============================================";

using FeatureSystems = std::array<std::unique_ptr<FeatureSystem>, featureSystemCount>;

FeatureSystems createFeatureSystems() {
  FeatureSystems systems;
  for (int index = 0; index < featureSystemCount; ++index) systems[index] = createFeatureSystem(index);
  return systems;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The state of one run: the walk, what has been computed, and the landmark,
// block and row being judged.
struct Evaluator::Session {
  Session(const LandmarkMap& imageFiles, const std::string& folder)
      : walk(imageFiles), journalPaths(listingOf(imageFiles, folder)), systems(createFeatureSystems()) {
    for (const auto& [landmark, paths] : imageFiles) landmarkPaths.push_back(&paths);
  }

  const std::vector<std::string>& paths(const PairPosition& at) const { return *landmarkPaths[at.landmark]; }
  const std::vector<std::string>& journalPathsOf(const PairPosition& at) const {
    return journalPaths.at(walk.landmarkName(at.landmark));
  }
  ImageFile& image(const PairPosition& at, std::size_t index) {
    return getImageFile(images, walk.landmarkName(at.landmark), paths(at)[index]);
  }
  FeatureSystem& system(const PairPosition& at) { return *systems[at.system]; }

  const SessionWalk walk;
  const JournalListing journalPaths;  // relative to the data set folder
  std::vector<const std::vector<std::string>*> landmarkPaths;  // in walk order
  FeatureSystems systems;
  ImageCache images;

  std::vector<std::string> imageNames;  // of the landmark being judged
  std::optional<BlockWriter> block;
  ImageFile* rowImage = nullptr;
  // Time spent on the row image's features, counted with the next pair.
  double rowFeaturesMs = 0;
};

Evaluator::Evaluator(PictureDisplay& display, ResultsRecorder recorder, SessionJournal* journal,
                     const ResumePlan* resumePlan, EvidenceLog* evidence, const GroundTruth* groundTruth)
    : viewer(display),
      recorder(std::move(recorder)),
      display(display),
      journal(journal),
      resumePlan(resumePlan),
      evidence(evidence),
      groundTruth(groundTruth) {}

bool Evaluator::run(const LandmarkMap& imageFiles, const std::string& folder) {
  Session session(imageFiles, folder);
  const SessionWalk& walk = session.walk;
  WalkCursor cursor = resumePlan ? WalkCursor(walk, walk.pairAt(resumePlan->answers.size()), resumePlan->canUndo)
                                 : WalkCursor(walk);
  std::optional<PairPosition> previous;  // the pair visited last
  while (!cursor.done()) {
    const PairPosition at = cursor.pair();
    if (!previous || previous->landmark != at.landmark) enterLandmark(session, at);
    if (!previous || !SessionWalk::sameBlock(*previous, at)) enterBlock(session, at);
    if (!previous || !SessionWalk::sameRow(*previous, at)) enterRow(session, at);
    previous = at;

    const std::vector<std::string>& journalPaths = session.journalPathsOf(at);
    const std::vector<std::string>& names = session.imageNames;
    const std::string& landmark = walk.landmarkName(at.landmark);
    const std::string systemName = featureSystemName(at.system);
    std::optional<PairVisit> pair;
    std::chrono::steady_clock::time_point shown;
    PairOutcome outcome;
    try {
      pair.emplace(showPair(session, at));
      shown = std::chrono::steady_clock::now();
      outcome = judgePair(*pair, cursor.canUndo());
    } catch (const std::exception& error) {
      // Whatever a library raises for one pair ends the session as a closed
      // window would, naming the pair.
      throw std::runtime_error("the pair " + session.paths(at)[at.row] + " and " + session.paths(at)[at.column] +
                               " (" + systemName + ") could not be computed or shown: " + error.what());
    }
    if (outcome == PairOutcome::windowClosed) return false;
    if (outcome == PairOutcome::undone) {
      session.block->undo();
      cursor.undo();
      const PairPosition& again = cursor.pair();
      viewer.status.lastAction = undoneAction(session.imageNames[again.row], session.imageNames[again.column]);
      if (journal && !journal->recordUndo(landmark, systemName, journalPaths[again.row], journalPaths[again.column]) &&
          !waitForJournal()) {
        return false;
      }
      if (evidence) evidence->recordUndo(landmark, systemName, names[again.row], names[again.column]);
      continue;
    }
    const bool isMatch = outcome == PairOutcome::judgedMatch;
    viewer.status.lastAction = recordedAction(isMatch, session.imageNames[at.row], session.imageNames[at.column]);
    session.block->record(isMatch);
    if (journal && !journal->recordJudgement(landmark, systemName, journalPaths[at.row], journalPaths[at.column],
                                             isMatch) &&
        !waitForJournal()) {
      return false;
    }
    if (evidence) {
      evidence->recordAnswer({landmark, systemName, names[at.row], names[at.column], isMatch}, pair->results.evidence,
                             {pair->results.computeMs, millisecondsSince(shown)});
    }
    // A block that could not be written before goes first.
    if (recorder.hasKeptBlocks()) recorder.writeKeptBlocks();
    cursor.answer();
    if (!SessionWalk::sameRow(at, cursor.pair())) std::cout << std::endl;
    if (!SessionWalk::sameBlock(at, cursor.pair())) recorder.appendToFile();
  }
  return true;
}

void Evaluator::enterLandmark(Session& session, const PairPosition& at) {
  // Every path belongs to one landmark only: the records of the landmarks
  // before are not needed again.
  for (std::size_t landmark = 0; landmark < at.landmark; ++landmark) {
    for (const std::string& path : *session.landmarkPaths[landmark]) session.images.erase(path);
  }
  const std::string& landmark = session.walk.landmarkName(at.landmark);
  std::cout << "Landmark : " << landmark << std::endl;
  std::cout << landmarkRule << std::endl;
  recorder.setLandmark(landmark);
  session.imageNames = imageNamesFromPaths(session.paths(at));
}

void Evaluator::enterBlock(Session& session, const PairPosition& at) {
  const std::string systemName = featureSystemName(at.system);
  std::cout << "Feature System: " << systemName << std::endl;
  // Answers given before the session was interrupted go back into the
  // block as they were, without their pairs being shown again.
  const std::vector<bool> earlier =
      resumePlan ? blockAnswers(*resumePlan, session.walk, session.walk.blockStart(at)) : std::vector<bool>{};
  session.block.emplace(recorder, systemName, session.imageNames, earlier);
}

void Evaluator::enterRow(Session& session, const PairPosition& at) {
  const auto start = std::chrono::steady_clock::now();
  session.rowImage = &session.image(at, at.row);
  ensureFeatures(&session.system(at), at.system, *session.rowImage);
  session.rowFeaturesMs = millisecondsSince(start);
}

PairVisit Evaluator::showPair(Session& session, const PairPosition& at) {
  const auto start = std::chrono::steady_clock::now();
  ImageFile& columnImage = session.image(at, at.column);
  FeatureSystem& system = session.system(at);
  ensureFeatures(&system, at.system, columnImage);
  const double featuresMs = millisecondsSince(start) + session.rowFeaturesMs;
  session.rowFeaturesMs = 0;
  std::cout << "Computing matches for " << session.rowImage->getDisplayName() << " and "
            << columnImage.getDisplayName() << std::endl;

  const PairInput input{system, at.system, *session.rowImage, columnImage};
  const std::optional<cv::Matx33d> truth =
      groundTruth ? groundTruthHomography(*groundTruth, session.walk.landmarkName(at.landmark),
                                          session.imageNames[at.row], session.imageNames[at.column])
                  : std::nullopt;
  PairVisit pair{input, computePair(input, truth), session.walk, at};
  pair.results.computeMs += featuresMs;
  const SessionWalk& walk = session.walk;
  viewer.status.place = {walk.landmarkName(at.landmark), at.landmark + 1, walk.landmarkCount(),
                         featureSystemName(at.system), session.imageNames[at.row], session.imageNames[at.column],
                         walk.pairInBlock(at) + 1, walk.blockPairCount(at.landmark)};
  viewer.showFilteredMatches(input.rowImage.image, columnImage.image, pair.results.matches, pair.results.dispgrad,
                             pair.results.median, system.dispGradFactor, drawIntensity);
  // Keys typed while the pair was being computed were meant for the pair
  // before, and a pair must have been seen to be judged; from the next line
  // on, keys count.
  display.discardPendingKeys(minimumView);
  std::cout << "Done computing matches" << std::endl;
  return pair;
}
