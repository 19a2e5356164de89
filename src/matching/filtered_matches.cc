/*
 * Compares each total with one scaled median in a single ascending pass.
 */
#include "matching/filtered_matches.h"

#include <algorithm>

std::vector<std::size_t> filteredMatchPositions(std::size_t matchCount, const std::vector<double>& dispgrad,
                                                double median, double dispGradFactor) {
  const double threshold = median * dispGradFactor;
  std::vector<std::size_t> positions;
  const std::size_t valued = std::min(matchCount, dispgrad.size());
  for (std::size_t i = 0; i < valued; ++i) {
    // With median 1.5 and factor 2, 2.9 passes and 3.0 does not; a median of 0 passes no total.
    if (threshold > dispgrad[i]) positions.push_back(i);
  }
  return positions;
}
