#pragma once

#include <vector>

#include "matching/match.h"

// How runDisplacementGradientFilter judges and computes.
struct DisplacementGradientFilterSettings {
  // A match whose total exceeds the median total times this factor is
  // rejected; the systems' FeatureSystem::dispGradFactor starts at this value.
  double dispGradFactor = 2.0;
  // Use the processor's vector instructions; false changes the speed, never a
  // result (the tests compare both ways against the scalar arithmetic).
  bool vectorised = true;
};

// FeatureSystem::filterByDisplacementGradient with the given settings.
void runDisplacementGradientFilter(const std::vector<Match>& matches,
                                   const DisplacementGradientFilterSettings& settings,
                                   std::vector<double>& dispgrad, double& median);
