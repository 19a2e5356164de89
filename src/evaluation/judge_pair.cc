#include <iostream>
#include <optional>
#include <utility>

#include "evaluation/evaluator.h"
#include "evidence/evidence_line.h"
#include "parallel/parallel_loop.h"
#include "views/window_keys.h"

namespace {

// What the zoom and pan keys ask of the window.
constexpr std::pair<int, PictureDisplay::Zoom> zoomKeys[] = {
    {keys::zoomIn, PictureDisplay::Zoom::in},     {keys::zoomOut, PictureDisplay::Zoom::out},
    {keys::wholePicture, PictureDisplay::Zoom::whole}, {keys::panLeft, PictureDisplay::Zoom::left},
    {keys::panRight, PictureDisplay::Zoom::right}, {keys::panUp, PictureDisplay::Zoom::up},
    {keys::panDown, PictureDisplay::Zoom::down},
};

std::optional<PictureDisplay::Zoom> zoomStepOf(int key) {
  for (const auto& [code, step] : zoomKeys) {
    if (code == key) return step;
  }
  return std::nullopt;
}

constexpr int intensityStep = 5;
constexpr int darkest = 0;
constexpr int lightest = 255;

// The progress line after the answer to pair: n x n comparisons, as a
// float of 32-bit unsigned n x n, and the percentage done, rounded to float.
void printProgress(const PairVisit& pair) {
  const int completedCount = static_cast<int>(pair.walk.pairInBlock(pair.position)) + 1;
  const float comparisonCount = static_cast<float>(static_cast<unsigned>(pair.walk.blockPairCount(pair.position.landmark)));
  const float percentage = static_cast<float>(static_cast<double>(completedCount) / comparisonCount * 100.0);
  std::cout << "Completed " << completedCount << "/" << comparisonCount << " (" << percentage << "%)"
            << " comparisons for this system" << std::endl;
}

}  // namespace

void Evaluator::announceAnswer(const PairVisit& pair, bool isMatch) {
  std::cout << (isMatch ? ">> Recording a match" : ">> Recording a mismatch") << std::endl;
  printProgress(pair);
}

void Evaluator::showFlannMatches(PairSource& source, PairVisit& pair) {
  // With either set empty there is nothing to match: the pair is shown
  // without correspondences.
  if (pair.results.flannMatches.empty()) {
    pair.results.flannMatches = source.flannMatches(pair.position);
    // Its colours come from this thread's generator: drawn ahead from the
    // state it is in, the picture is the one drawing it now would give.
    const cv::Mat drawn = source.takeFlannView(pair.position);
    if (!drawn.empty()) {
      viewer.showFlannPicture(drawn, pair.input.rowImage.image);
      return;
    }
  }
  viewer.showFlannMatches(pair.input.rowImage.image, pair.input.rowKeypoints(), pair.input.columnImage.image,
                          pair.input.columnKeypoints(), pair.results.flannMatches);
}

void Evaluator::showView(PairSource& source, PairVisit& pair, int viewKey) {
  // The operator waits for the view: the worker's loops give way meanwhile.
  const ForegroundWork drawing;
  const cv::Mat& rowImage = pair.input.rowImage.image;
  const cv::Mat& columnImage = pair.input.columnImage.image;
  const PairResults& results = pair.results;
  const double dispGradFactor = results.dispGradFactor;
  switch (viewKey) {
    case keys::pair:
      viewer.showPair(rowImage, columnImage);
      break;
    case keys::filtered:
      viewer.showFilteredMatches(rowImage, columnImage, results.matches, results.dispgrad, results.median,
                                 dispGradFactor, drawIntensity);
      break;
    case keys::allMatches:
      if (viewer.status.colourMarks) {
        viewer.showMatchesByFilter(rowImage, columnImage, results.matches, results.dispgrad, results.median,
                                   dispGradFactor);
      } else {
        viewer.showAllMatches(rowImage, columnImage, results.matches, drawIntensity);
      }
      break;
    case keys::keypoints:
      viewer.showKeypoints(rowImage, pair.input.rowKeypoints(), columnImage, pair.input.columnKeypoints(),
                           drawIntensity);
      break;
    case keys::flann:
      showFlannMatches(source, pair);
      break;
    case keys::inliers:
      viewer.showInliers(rowImage, columnImage, results.evidence.filtered, results.evidence.homographyInlier);
      break;
  }
}

void Evaluator::placeEvidence(const PairVisit& pair) {
  viewer.status.extra = evidenceShown ? "evidence: " + evidenceLine(pair.results.evidence) : "";
}

PairOutcome Evaluator::judgePair(PairSource& source, PairVisit& pair, bool canUndo) {
  int view = keys::filtered;  // the first view of every pair
  // A key that acted while the pair was first shown comes first.
  int pending = pair.key;
  for (;;) {
    pair.key = pending != PictureDisplay::noKey ? pending : display.waitForKey();
    pending = PictureDisplay::noKey;
    // Help stays on until the next key, which then acts as well.
    if (pair.key != keys::help) viewer.hideHelp();
    switch (pair.key) {
      case PictureDisplay::windowClosed:
        return PairOutcome::windowClosed;
      case keys::darker:
      case keys::lighter:
        if (pair.key == keys::darker && drawIntensity != darkest) drawIntensity -= intensityStep;
        if (pair.key == keys::lighter && drawIntensity != lightest) drawIntensity += intensityStep;
        std::cout << drawIntensity << std::endl;
        // The view keeps its marks until it is drawn again; the status
        // line already tells the new level.
        viewer.status.greyLevel = drawIntensity;
        viewer.refreshStatus();
        break;
      case keys::blackOrWhite:
        drawIntensity = drawIntensity == darkest ? lightest : darkest;
        std::cout << drawIntensity << std::endl;
        showView(source, pair, view);
        break;
      case keys::colourMode:
        viewer.status.colourMarks = !viewer.status.colourMarks;
        showView(source, pair, view);
        break;
      case keys::allMarks:
        viewer.toggleAllMarks();
        showView(source, pair, view);
        break;
      case keys::help:
        viewer.toggleHelp();
        break;
      case keys::evidence:
        evidenceShown = !evidenceShown;
        placeEvidence(pair);
        viewer.refreshStatus();
        break;
      case keys::pair:
      case keys::filtered:
      case keys::allMatches:
      case keys::keypoints:
      case keys::flann:
      case keys::inliers:
        view = pair.key;
        showView(source, pair, view);
        break;
      case keys::undo:
        if (canUndo) return PairOutcome::undone;
        viewer.status.lastAction = nothingToUndoAction;
        viewer.refreshStatus();
        break;
      case keys::match:
      case keys::mismatch: {
        const bool isMatch = pair.key == keys::match;
        return isMatch ? PairOutcome::judgedMatch : PairOutcome::judgedMismatch;
      }
      default:
        if (const std::optional<PictureDisplay::Zoom> step = zoomStepOf(pair.key)) {
          viewer.zoom(*step);
          showView(source, pair, view);
        }
        break;
    }
  }
}
