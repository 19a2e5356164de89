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

void reportWindowClosed() {
  std::cerr << "matchjudge: the window was closed; the session ends here. Blocks of finished systems are "
               "saved, the answers of the system in progress are not."
            << std::endl;
}

}  // namespace

Evaluator::Evaluator(PictureDisplay& display, const std::string& baseFolder)
    : viewer(display), recorder(baseFolder), display(display) {}

bool Evaluator::run(const LandmarkMap& imageFiles) {
  FeatureSystems featureSystems = createFeatureSystems();
  ImageCache imageFileObjs;

  for (const auto& [landmark, paths] : imageFiles) {
    std::cout << "Landmark : " << landmark << std::endl;
    std::cout << landmarkRule << std::endl;
    recorder.setLandmark(landmark);
    const unsigned imageCount = static_cast<unsigned>(paths.size());
    const std::vector<std::string> imageNames = imageNamesOf(paths);

    for (int systemIndex = 0; systemIndex < featureSystemCount; ++systemIndex) {
      const std::string systemName = featureSystemName(systemIndex);
      std::cout << "Feature System: " << systemName << std::endl;
      FeatureSystem& system = *featureSystems[systemIndex];
      recorder.writeSystemName(systemName);
      recorder.writeImageNames(imageNames);
      SystemProgress progress;
      progress.comparisonCount = static_cast<float>(imageCount * imageCount);

      for (unsigned row = 0; row < imageCount; ++row) {
        ImageFile& rowImage = getImageFile(imageFileObjs, landmark, paths[row]);
        ensureFeatures(&system, systemIndex, rowImage);
        recorder.writeRowName(rowImage.name);
        bool canUndo = false;

        for (unsigned column = 0; column < imageCount;) {
          ImageFile& columnImage = getImageFile(imageFileObjs, landmark, paths[column]);
          ensureFeatures(&system, systemIndex, columnImage);
          std::cout << "Computing matches for " << rowImage.getDisplayName() << " and "
                    << columnImage.getDisplayName() << std::endl;

          PairVisit pair{system, systemIndex, rowImage, columnImage, {}, {}, 0, {}, 0};
          system.matchDescriptors(pair.rowKeypoints(), pair.rowDescriptors(), pair.columnKeypoints(),
                                  pair.columnDescriptors(), pair.matches);
          system.filterByDisplacementGradient(pair.matches, pair.dispgrad, pair.median);
          viewer.showFilteredMatches(rowImage.image, columnImage.image, pair.matches, pair.dispgrad, pair.median,
                                     system.dispGradFactor, drawIntensity);
          // Keys typed while the pair was being computed were meant for the
          // pair before; from the next line on, keys count.
          display.discardPendingKeys();
          std::cout << "Done computing matches" << std::endl;

          switch (judgePair(pair, canUndo, progress)) {
            case PairOutcome::judged:
              ++column;
              break;
            case PairOutcome::undone:
              --column;
              break;
            case PairOutcome::windowClosed:
              reportWindowClosed();
              return false;
          }
        }
        std::cout << std::endl;
        recorder.endRow();
      }
      recorder.appendToFile();
    }
    // Every path belongs to one landmark only: its records are not needed again.
    for (const std::string& path : paths) imageFileObjs.erase(path);
  }
  return true;
}
