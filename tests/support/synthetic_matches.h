#pragma once

// Generated matches with a known ground truth, for the tests and benchmarks
// of the displacement-gradient filter.

#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"

// Matches between two 800 x 640 views related by a fixed homography, with
// subpixel noise, and a share of outliers anywhere in the second view.
inline std::vector<Match> homographyMatches(int count, double outlierShare, unsigned seed) {
  const cv::Matx33d homography(0.76, -0.30, 225.7, 0.33, 1.01, -77.0, 3.5e-4, -1.4e-5, 1.0);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> x(0, 800), y(0, 640);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> noise(0, 0.5);
  std::vector<Match> matches;
  for (int i = 0; i < count; ++i) {
    const cv::Point2f first(x(random), y(random));
    cv::Point2f second(x(random), y(random));
    if (unit(random) >= outlierShare) {
      const cv::Vec3d mapped = homography * cv::Vec3d(first.x, first.y, 1);
      second = cv::Point2f(static_cast<float>(mapped[0] / mapped[2] + noise(random)),
                           static_cast<float>(mapped[1] / mapped[2] + noise(random)));
    }
    matches.emplace_back(first, second);
  }
  return matches;
}
