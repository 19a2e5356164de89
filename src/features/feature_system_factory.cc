#include "features/feature_system_factory.h"

#include "features/feature_systems.h"

std::unique_ptr<FeatureSystem> createFeatureSystem(int index) {
  switch (index) {
    case 0:
      return std::make_unique<HarrisSystem>();
    case 1:
      return std::make_unique<KLTSystem>();
    case 2:
      return std::make_unique<SiftSystem>();
    case 3:
      return std::make_unique<SurfSystem>();
    default:
      return nullptr;
  }
}
