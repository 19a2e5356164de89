#pragma once

#include <vector>

#include "matching/match.h"

// How filterByDisplacementGradient judges and computes.
struct DisplacementGradientFilterSettings {
  // A match whose total exceeds the median total times this factor is
  // rejected.
  double dispGradFactor = 2.0;
  // Use the processor's vector instructions; false changes the speed, never a
  // result (the tests compare both ways against the scalar arithmetic).
  bool vectorised = true;
};

// One total displacement gradient per match (999999 for rejected ones) and
// the median total of the final pass.
void filterByDisplacementGradient(const std::vector<Match>& matches,
                                  const DisplacementGradientFilterSettings& settings, std::vector<double>& dispgrad,
                                  double& median);

// The value at position count / 2 of values sorted in ascending order, NaN
// above every number; 0 for no values. values is reordered.
double selectMedian(std::vector<double>& values);
