#include "features/feature_system.h"

std::string featureSystemName(int index) {
  static const char* const names[featureSystemCount] = {"HARRIS", "KLT", "SIFT", "SURF"};
  if (index < 0 || index >= featureSystemCount) return "";
  return names[index];
}

FeatureSystem::FeatureSystem() : dispGradFactor(2.0) {}
