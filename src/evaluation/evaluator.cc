#include "evaluation/evaluator.h"

#include <array>
#include <iostream>
#include <memory>

#include "dataset/image_cache.h"
#include "features/feature_system_factory.h"

namespace {

const char* const landmarkRule = "===============================================";

using FeatureSystems = std::array<std::unique_ptr<FeatureSystem>, featureSystemCount>;

FeatureSystems createFeatureSystems() {
  FeatureSystems systems;
  for (int index = 0; index < featureSystemCount; ++index) systems[index] = createFeatureSystem(index);
  return systems;
}

}  // namespace

// The state of the landmark being judged.
struct Evaluator::LandmarkWalk {
  const std::string& landmark;
  const std::vector<std::string>& paths;
  std::vector<std::string> journalPaths;  // relative to the data set folder
  std::vector<std::string> imageNames;
  ImageCache& imageFileObjs;
};

// The state of the row being judged.
struct Evaluator::RowWalk {
  LandmarkWalk& landmark;
  FeatureSystem& system;
  int systemIndex;
  const std::string& systemName;
  std::size_t row;
  ImageFile& rowImage;
  bool canUndo;  // a judgement of this row may be taken back
};

Evaluator::Evaluator(PictureDisplay& display, ResultsRecorder recorder)
    : viewer(display), recorder(std::move(recorder)), display(display) {}

const BlockProgress* Evaluator::replayed(const std::string& landmark, int systemIndex) const {
  if (!resumePlan) return nullptr;
  const auto block = resumePlan->find({landmark, systemIndex});
  return block == resumePlan->end() ? nullptr : &block->second;
}

bool Evaluator::run(const LandmarkMap& imageFiles, const std::string& folder) {
  FeatureSystems featureSystems = createFeatureSystems();
  ImageCache imageFileObjs;
  const JournalListing journalPaths = listingOf(imageFiles, folder);

  for (const auto& [landmark, paths] : imageFiles) {
    LandmarkWalk walk{landmark, paths, journalPaths.at(landmark), imageNamesFromPaths(paths), imageFileObjs};
    const std::size_t pairCount = paths.size() * paths.size();
    bool announced = false;
    recorder.setLandmark(landmark);

    for (int systemIndex = 0; systemIndex < featureSystemCount; ++systemIndex) {
      const BlockProgress* done = replayed(landmark, systemIndex);
      if (done && done->answers.size() == pairCount) continue;  // its block is in the file already
      if (!announced) {
        std::cout << "Landmark : " << landmark << std::endl;
        std::cout << landmarkRule << std::endl;
        announced = true;
      }
      if (!judgeSystem(walk, systemIndex, *featureSystems[systemIndex])) return false;
    }
    // Every path belongs to one landmark only: its records are not needed again.
    for (const std::string& path : paths) imageFileObjs.erase(path);
  }
  return true;
}

bool Evaluator::judgeSystem(LandmarkWalk& walk, int systemIndex, FeatureSystem& system) {
  const std::string systemName = featureSystemName(systemIndex);
  std::cout << "Feature System: " << systemName << std::endl;
  recorder.writeSystemName(systemName);
  recorder.writeImageNames(walk.imageNames);

  const std::size_t imageCount = walk.paths.size();
  SystemProgress progress;
  progress.comparisonCount = static_cast<float>(static_cast<unsigned>(imageCount * imageCount));
  const BlockProgress* done = replayed(walk.landmark, systemIndex);
  const std::vector<bool> noAnswers;
  const std::vector<bool>& earlier = done ? done->answers : noAnswers;

  for (std::size_t row = 0; row < imageCount; ++row) {
    // Answers given before the session was interrupted go back into the
    // row as they were, without their pairs being shown again.
    const std::size_t rowStart = row * imageCount;
    const std::size_t answered = std::min(imageCount, earlier.size() - std::min(earlier.size(), rowStart));
    const auto restoreAnswers = [&] {
      for (std::size_t column = 0; column < answered; ++column) recorder.recordResult(earlier[rowStart + column]);
      progress.completedCount += static_cast<int>(answered);
    };
    if (answered == imageCount) {
      recorder.writeRowName(walk.imageNames[row]);
      restoreAnswers();
      recorder.endRow();
      continue;
    }

    ImageFile& rowImage = getImageFile(walk.imageFileObjs, walk.landmark, walk.paths[row]);
    ensureFeatures(&system, systemIndex, rowImage);
    recorder.writeRowName(rowImage.name);
    restoreAnswers();
    RowWalk rowWalk{walk, system, systemIndex, systemName, row, rowImage, answered > 0 && done->canUndo};
    if (!judgeRow(rowWalk, answered, progress)) return false;
    std::cout << std::endl;
    recorder.endRow();
  }
  recorder.appendToFile();
  return true;
}

bool Evaluator::judgeRow(RowWalk& walk, std::size_t firstColumn, SystemProgress& progress) {
  LandmarkWalk& landmark = walk.landmark;
  for (std::size_t column = firstColumn; column < landmark.paths.size();) {
    ImageFile& columnImage = getImageFile(landmark.imageFileObjs, landmark.landmark, landmark.paths[column]);
    ensureFeatures(&walk.system, walk.systemIndex, columnImage);
    std::cout << "Computing matches for " << walk.rowImage.getDisplayName() << " and "
              << columnImage.getDisplayName() << std::endl;

    PairVisit pair{walk.system, walk.systemIndex, walk.rowImage, columnImage, {}, {}, 0, {}, 0};
    walk.system.matchDescriptors(pair.rowKeypoints(), pair.rowDescriptors(), pair.columnKeypoints(),
                                 pair.columnDescriptors(), pair.matches);
    walk.system.filterByDisplacementGradient(pair.matches, pair.dispgrad, pair.median);
    viewer.showFilteredMatches(walk.rowImage.image, columnImage.image, pair.matches, pair.dispgrad, pair.median,
                               walk.system.dispGradFactor, drawIntensity);
    // Keys typed while the pair was being computed were meant for the pair
    // before; from the next line on, keys count.
    display.discardPendingKeys();
    std::cout << "Done computing matches" << std::endl;

    const std::string& rowPath = landmark.journalPaths[walk.row];
    const PairOutcome outcome = judgePair(pair, walk.canUndo, progress);
    switch (outcome) {
      case PairOutcome::judgedMatch:
      case PairOutcome::judgedMismatch:
        if (journal) {
          journal->recordJudgement(landmark.landmark, walk.systemName, rowPath, landmark.journalPaths[column],
                                   outcome == PairOutcome::judgedMatch);
        }
        ++column;
        break;
      case PairOutcome::undone:
        --column;
        if (journal) journal->recordUndo(landmark.landmark, walk.systemName, rowPath, landmark.journalPaths[column]);
        break;
      case PairOutcome::windowClosed:
        return false;
    }
  }
  return true;
}
