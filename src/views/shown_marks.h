#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "matching/match.h"

// The marks of a view drawn at the size the window shows the pair, rather
// than at full size and then shrunk: one-pixel marks on a full-size picture
// vanish when it is shrunk, heavier ones merge into white. Positions are
// scaled by the picture's scale; where there are more marks than the
// window can show apart, every step-th is drawn, and the status line says
// how many.

// How many marks a view of shownArea pixels draws at most: a keypoint per
// 20 x 20 pixels, about as dense as circles of radius 4 can be told apart,
// and a match (two circles and the line between them, which crosses much of
// the picture) per 40 x 40.
constexpr double pixelsPerKeypoint = 400;
constexpr double pixelsPerMatch = 1600;
std::size_t markLimitFor(double shownArea, double pixelsPerMark);

// Of count marks, every step-th is drawn: shown of them.
struct Thinning {
  std::size_t step = 1;
  std::size_t shown = 0;
  std::size_t count = 0;
};

// Every mark when count is within limit; else the smallest step that keeps
// the marks within limit.
Thinning thinningFor(std::size_t count, std::size_t limit);

// "showing 2,013 of 8,050 matches, every 4th (a: all)"; empty when every
// mark is drawn.
std::string thinningText(const Thinning& thinning, const std::string& marks);

// Every step-th element, from the first.
template <typename T>
std::vector<T> everyStep(const std::vector<T>& all, std::size_t step) {
  std::vector<T> kept;
  kept.reserve(all.size() / step + 1);
  for (std::size_t i = 0; i < all.size(); i += step) kept.push_back(all[i]);
  return kept;
}

// Positions multiplied by scale.
std::vector<Match> scaledMatches(const std::vector<Match>& matches, double scale);
std::vector<cv::KeyPoint> scaledKeypoints(const std::vector<cv::KeyPoint>& keypoints, double scale);

// The viewable image (the placeholder for an empty one) at scale: averaged
// over the pixels it shrinks, its pixels kept square where it grows; the
// image itself at scale 1.
cv::Mat scaledImage(const cv::Mat& image, double scale);
