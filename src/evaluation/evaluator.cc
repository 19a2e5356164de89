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

std::vector<std::string> imageNamesOf(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  for (const std::string& path : paths) names.push_back(imageNameFromPath(path));
  return names;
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
    LandmarkWalk walk{landmark, paths, journalPaths.at(landmark), imageNamesOf(paths), imageFileObjs};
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

  const unsigned imageCount = static_cast<unsigned>(walk.paths.size());
  SystemProgress progress;
  progress.comparisonCount = static_cast<float>(imageCount * imageCount);
  const BlockProgress* done = replayed(walk.landmark, systemIndex);
  const std::vector<bool> noAnswers;
  const std::vector<bool>& earlier = done ? done->answers : noAnswers;

  for (unsigned row = 0; row < imageCount; ++row) {
    const std::size_t rowStart = std::size_t{row} * imageCount;
    // Answers given before the session was interrupted: back into the row
    // as they were, without showing their pairs again.
    const unsigned answeredColumns =
        static_cast<unsigned>(std::min<std::size_t>(imageCount, earlier.size() - std::min(earlier.size(), rowStart)));
    if (answeredColumns == imageCount) {
      recorder.writeRowName(walk.imageNames[row]);
      for (unsigned column = 0; column < imageCount; ++column) recorder.recordResult(earlier[rowStart + column]);
      recorder.endRow();
      progress.completedCount += static_cast<int>(imageCount);
      continue;
    }

    ImageFile& rowImage = getImageFile(walk.imageFileObjs, walk.landmark, walk.paths[row]);
    ensureFeatures(&system, systemIndex, rowImage);
    recorder.writeRowName(rowImage.name);
    bool canUndo = false;
    for (unsigned column = 0; column < answeredColumns; ++column) recorder.recordResult(earlier[rowStart + column]);
    if (answeredColumns > 0) {
      progress.completedCount += static_cast<int>(answeredColumns);
      canUndo = done->canUndo;
    }

    for (unsigned column = answeredColumns; column < imageCount;) {
      ImageFile& columnImage = getImageFile(walk.imageFileObjs, walk.landmark, walk.paths[column]);
      ensureFeatures(&system, systemIndex, columnImage);
      std::cout << "Computing matches for " << rowImage.getDisplayName() << " and " << columnImage.getDisplayName()
                << std::endl;

      PairVisit pair{system, systemIndex, rowImage, columnImage, {}, {}, 0, {}, 0};
      system.matchDescriptors(pair.rowKeypoints(), pair.rowDescriptors(), pair.columnKeypoints(),
                              pair.columnDescriptors(), pair.matches);
      system.filterByDisplacementGradient(pair.matches, pair.dispgrad, pair.median);
      viewer.showFilteredMatches(rowImage.image, columnImage.image, pair.matches, pair.dispgrad, pair.median,
                                 system.dispGradFactor, drawIntensity);
      // Keys typed while the pair was being computed were meant for the pair
      // before; from the next line on, keys count.
      display.discardPendingKeys();
      std::cout << "Done computing matches" << std::endl;

      const PairOutcome outcome = judgePair(pair, canUndo, progress);
      switch (outcome) {
        case PairOutcome::judgedMatch:
        case PairOutcome::judgedMismatch:
          if (journal) {
            journal->recordJudgement(walk.landmark, systemName, walk.journalPaths[row], walk.journalPaths[column],
                                     outcome == PairOutcome::judgedMatch);
          }
          ++column;
          break;
        case PairOutcome::undone:
          --column;
          if (journal) {
            journal->recordUndo(walk.landmark, systemName, walk.journalPaths[row], walk.journalPaths[column]);
          }
          break;
        case PairOutcome::windowClosed:
          return false;
      }
    }
    std::cout << std::endl;
    recorder.endRow();
  }
  recorder.appendToFile();
  return true;
}
