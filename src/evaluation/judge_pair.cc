#include <iostream>

#include "evaluation/evaluator.h"
#include "evidence/evidence_summary.h"

namespace {

// The plain character codes of the commands. The window's key wait cannot
// tell Shift+y from y on this platform, so upper case is not kept apart.
constexpr int darkerKey = ',';
constexpr int lighterKey = '.';
constexpr int pairKey = 'c';
constexpr int filteredKey = 'd';
constexpr int allMatchesKey = 'f';
constexpr int keypointsKey = 'k';
constexpr int flannKey = 'm';
constexpr int undoKey = 'u';
constexpr int matchKey = 'y';
constexpr int mismatchKey = 'n';
constexpr int blackOrWhiteKey = 'b';
constexpr int colourModeKey = 'o';
constexpr int helpKey = 'h';
constexpr int inliersKey = 'r';
constexpr int evidenceKey = 'e';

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
  const cv::Mat& rowImage = pair.input.rowImage.image;
  const cv::Mat& columnImage = pair.input.columnImage.image;
  const PairResults& results = pair.results;
  const double dispGradFactor = results.dispGradFactor;
  switch (viewKey) {
    case pairKey:
      viewer.showPair(rowImage, columnImage);
      break;
    case filteredKey:
      viewer.showFilteredMatches(rowImage, columnImage, results.matches, results.dispgrad, results.median,
                                 dispGradFactor, drawIntensity);
      break;
    case allMatchesKey:
      if (viewer.status.colourMarks) {
        viewer.showMatchesByFilter(rowImage, columnImage, results.matches, results.dispgrad, results.median,
                                   dispGradFactor);
      } else {
        viewer.showAllMatches(rowImage, columnImage, results.matches, drawIntensity);
      }
      break;
    case keypointsKey:
      viewer.showKeypoints(rowImage, pair.input.rowKeypoints(), columnImage, pair.input.columnKeypoints(),
                           drawIntensity);
      break;
    case flannKey:
      showFlannMatches(source, pair);
      break;
    case inliersKey:
      viewer.showInliers(rowImage, columnImage, results.evidence.filtered, results.evidence.homographyInlier);
      break;
  }
}

void Evaluator::placeEvidence(const PairVisit& pair) {
  viewer.status.extra = evidenceShown ? "evidence: " + evidenceSummary(pair.results.evidence) : "";
}

PairOutcome Evaluator::judgePair(PairSource& source, PairVisit& pair, bool canUndo) {
  int view = filteredKey;  // the first view of every pair
  for (;;) {
    pair.key = display.waitForKey();
    switch (pair.key) {
      case PictureDisplay::windowClosed:
        return PairOutcome::windowClosed;
      case darkerKey:
      case lighterKey:
        if (pair.key == darkerKey && drawIntensity != darkest) drawIntensity -= intensityStep;
        if (pair.key == lighterKey && drawIntensity != lightest) drawIntensity += intensityStep;
        std::cout << drawIntensity << std::endl;
        // The view keeps its marks until it is drawn again; the status
        // line already tells the new level.
        viewer.status.greyLevel = drawIntensity;
        viewer.refreshStatus();
        break;
      case blackOrWhiteKey:
        drawIntensity = drawIntensity == darkest ? lightest : darkest;
        std::cout << drawIntensity << std::endl;
        showView(source, pair, view);
        break;
      case colourModeKey:
        viewer.status.colourMarks = !viewer.status.colourMarks;
        showView(source, pair, view);
        break;
      case helpKey:
        viewer.toggleHelp();
        break;
      case evidenceKey:
        evidenceShown = !evidenceShown;
        placeEvidence(pair);
        viewer.refreshStatus();
        break;
      case pairKey:
      case filteredKey:
      case allMatchesKey:
      case keypointsKey:
      case flannKey:
      case inliersKey:
        view = pair.key;
        showView(source, pair, view);
        break;
      case undoKey:
        if (canUndo) return PairOutcome::undone;
        viewer.status.lastAction = nothingToUndoAction;
        viewer.refreshStatus();
        break;
      case matchKey:
      case mismatchKey: {
        const bool isMatch = pair.key == matchKey;
        return isMatch ? PairOutcome::judgedMatch : PairOutcome::judgedMismatch;
      }
      default:
        break;
    }
  }
}
