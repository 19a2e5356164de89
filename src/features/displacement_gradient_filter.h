#pragma once

#include <cstddef>
#include <vector>

#include "features/match.h"

// The largest gradient matrix the filter keeps; for more matches it
// recomputes the gradients in every pass instead.
constexpr std::size_t gradientMatrixBudgetBytes = std::size_t{256} << 20;

// How the filter computes its totals. Neither setting changes a result.
struct DisplacementGradientSettings {
  std::size_t matrixBudgetBytes = gradientMatrixBudgetBytes;
  // Use the processor's vector instructions where it has them.
  bool vectorised = true;
};

// Bytes of the gradient matrix for count matches.
std::size_t gradientMatrixBytes(int count);

// FeatureSystem::filterByDisplacementGradient with a given factor and
// settings.
void runDisplacementGradientFilter(const std::vector<Match>& matches, double dispGradFactor,
                                   const DisplacementGradientSettings& settings, std::vector<double>& dispgrad,
                                   double& median);
