#include <iostream>

#include "evaluation/evaluator.h"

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

void Evaluator::showFlannMatches(PairVisit& pair) {
  // With either set empty there is nothing to match: the pair is shown
  // without correspondences.
  if (pair.results.flannMatches.empty()) pair.results.flannMatches = computeFlannMatches(pair.input);
  viewer.showFlannMatches(pair.input.rowImage.image, pair.input.rowKeypoints(), pair.input.columnImage.image,
                          pair.input.columnKeypoints(), pair.results.flannMatches);
}

PairOutcome Evaluator::judgePair(PairVisit& pair, bool canUndo) {
  const cv::Mat& rowImage = pair.input.rowImage.image;
  const cv::Mat& columnImage = pair.input.columnImage.image;
  const PairResults& results = pair.results;
  for (;;) {
    pair.key = display.waitForKey();
    switch (pair.key) {
      case PictureDisplay::windowClosed:
        return PairOutcome::windowClosed;
      case darkerKey:
        if (drawIntensity != darkest) drawIntensity -= intensityStep;
        std::cout << drawIntensity << std::endl;
        break;
      case lighterKey:
        if (drawIntensity != lightest) drawIntensity += intensityStep;
        std::cout << drawIntensity << std::endl;
        break;
      case pairKey:
        viewer.showPair(rowImage, columnImage);
        break;
      case filteredKey:
        viewer.showFilteredMatches(rowImage, columnImage, results.matches, results.dispgrad, results.median,
                                   pair.input.system.dispGradFactor, drawIntensity);
        break;
      case allMatchesKey:
        viewer.showAllMatches(rowImage, columnImage, results.matches, drawIntensity);
        break;
      case keypointsKey:
        viewer.showKeypoints(rowImage, pair.input.rowKeypoints(), columnImage, pair.input.columnKeypoints(),
                             drawIntensity);
        break;
      case flannKey:
        showFlannMatches(pair);
        break;
      case undoKey:
        if (canUndo) return PairOutcome::undone;
        break;
      case matchKey:
      case mismatchKey: {
        const bool isMatch = pair.key == matchKey;
        std::cout << (isMatch ? ">> Recording a match" : ">> Recording a mismatch") << std::endl;
        printProgress(pair);
        return isMatch ? PairOutcome::judgedMatch : PairOutcome::judgedMismatch;
      }
      default:
        break;
    }
  }
}
