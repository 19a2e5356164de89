#pragma once

// The displacement-gradient filter written as plainly as it is defined: the
// full n x n matrix of doubles, every total summed from scratch in every
// pass, the median from a full sort. Slow, and the reference that the fast
// filter must match bit for bit.

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"

struct OracleFilterResult {
  std::vector<double> dispgrad;
  double median = 0;
  int passes = 0;
};

inline cv::Point2f oracleMidpoint(const Match& m) {
  return cv::Point2f(static_cast<float>((double(m.pt1.x) + m.pt2.x) / 2),
                     static_cast<float>((double(m.pt1.y) + m.pt2.y) / 2));
}

inline double oracleGradient(const Match& m, const Match& other) {
  const cv::Point2f midDifference = oracleMidpoint(other) - oracleMidpoint(m);
  const cv::Point2f dispDifference = (other.pt2 - other.pt1) - (m.pt2 - m.pt1);
  return cv::norm(dispDifference) / cv::norm(midDifference);
}

inline OracleFilterResult oracleDisplacementGradientFilter(const std::vector<Match>& matches, double factor) {
  const std::size_t n = matches.size();
  std::vector<double> alldispgrads(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      alldispgrads[i * n + j] = alldispgrads[j * n + i] = oracleGradient(matches[i], matches[j]);
    }
  }
  std::vector<bool> validPoints(n, true);
  std::vector<double> totals(n);
  OracleFilterResult result;
  for (bool rejected = true; rejected;) {
    ++result.passes;
    std::vector<double> temp_vector;
    for (std::size_t i = 0; i < n; ++i) {
      totals[i] = 0;
      if (!validPoints[i]) continue;
      for (std::size_t j = 0; j < n; ++j) {
        if (j != i && validPoints[j]) totals[i] += alldispgrads[i * n + j];
      }
      temp_vector.push_back(totals[i]);
    }
    std::sort(temp_vector.begin(), temp_vector.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    double median = temp_vector.empty() ? 0 : temp_vector[temp_vector.size() / 2];
    if (std::fabs(median) < 1e-20) median = 1e30;
    result.median = median;
    rejected = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (validPoints[i] && median * factor < totals[i]) {
        validPoints[i] = false;
        rejected = true;
      }
    }
  }
  result.dispgrad.resize(n);
  for (std::size_t i = 0; i < n; ++i) result.dispgrad[i] = validPoints[i] ? totals[i] : 999999;
  return result;
}
