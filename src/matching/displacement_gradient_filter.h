#pragma once

#include <vector>

#include "matching/match.h"

// FeatureSystem::filterByDisplacementGradient with a given factor; with
// vectorised false it leaves the processor's vector instructions unused,
// which changes the speed, never a result.
void runDisplacementGradientFilter(const std::vector<Match>& matches, double dispGradFactor, bool vectorised,
                                   std::vector<double>& dispgrad, double& median);
