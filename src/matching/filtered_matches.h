#pragma once

#include <cstddef>
#include <vector>

// The positions of the matches that pass the displacement-gradient filter,
// in order: those with median * dispGradFactor > dispgrad[i], the test
// being strict so that a NaN on either side fails it. These are the matches
// the filtered view draws. A match without a value (dispgrad shorter than
// the matches) does not pass.
std::vector<std::size_t> filteredMatchPositions(std::size_t matchCount, const std::vector<double>& dispgrad,
                                                double median, double dispGradFactor);
