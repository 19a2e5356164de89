#include <iostream>

#include <opencv2/features2d.hpp>

#include "evaluation/evaluator.h"
#include "matching/finite_rows.h"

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

// The 'm' view's matcher: 4 kd-trees, 32 checks, sorted results.
constexpr int flannTrees = 4;
constexpr int flannChecks = 32;

void printProgress(const SystemProgress& progress) {
  const float percentage =
      static_cast<float>(static_cast<double>(progress.completedCount) / progress.comparisonCount * 100.0);
  std::cout << "Completed " << progress.completedCount << "/" << progress.comparisonCount << " (" << percentage
            << "%)" << " comparisons for this system" << std::endl;
}

}  // namespace

void Evaluator::showFlannMatches(PairVisit& pair) {
  if (pair.allMatches.empty()) {
    // With either set empty there is nothing to match: the pair is shown
    // without correspondences.
    const FiniteRows query(pair.rowDescriptors());
    const FiniteRows train(pair.columnDescriptors());
    if (!query.rows().empty() && !train.rows().empty()) {
      cv::FlannBasedMatcher matcher(cv::makePtr<cv::flann::KDTreeIndexParams>(flannTrees),
                                    cv::makePtr<cv::flann::SearchParams>(flannChecks, 0.0f, true));
      matcher.match(query.rows(), train.rows(), pair.allMatches);
      for (cv::DMatch& match : pair.allMatches) {
        match.queryIdx = query.originalRow(match.queryIdx);
        match.trainIdx = train.originalRow(match.trainIdx);
      }
    }
  }
  viewer.showFlannMatches(pair.rowImage.image, pair.rowKeypoints(), pair.columnImage.image, pair.columnKeypoints(),
                          pair.allMatches);
}

PairOutcome Evaluator::judgePair(PairVisit& pair, bool& canUndo, SystemProgress& progress) {
  const cv::Mat& rowImage = pair.rowImage.image;
  const cv::Mat& columnImage = pair.columnImage.image;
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
        viewer.showFilteredMatches(rowImage, columnImage, pair.matches, pair.dispgrad, pair.median,
                                   pair.system.dispGradFactor, drawIntensity);
        break;
      case allMatchesKey:
        viewer.showAllMatches(rowImage, columnImage, pair.matches, drawIntensity);
        break;
      case keypointsKey:
        viewer.showKeypoints(rowImage, pair.rowKeypoints(), columnImage, pair.columnKeypoints(), drawIntensity);
        break;
      case flannKey:
        showFlannMatches(pair);
        break;
      case undoKey:
        if (canUndo) {
          recorder.undoLastResult();
          canUndo = false;
          --progress.completedCount;
          return PairOutcome::undone;
        }
        break;
      case matchKey:
      case mismatchKey: {
        const bool isMatch = pair.key == matchKey;
        std::cout << (isMatch ? ">> Recording a match" : ">> Recording a mismatch") << std::endl;
        recorder.recordResult(isMatch);
        canUndo = true;
        ++progress.completedCount;
        printProgress(progress);
        return isMatch ? PairOutcome::judgedMatch : PairOutcome::judgedMismatch;
      }
      default:
        break;
    }
  }
}
