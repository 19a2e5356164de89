#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "evaluation/pair_computation.h"

// The pictures of a pair that the pair source draws ahead, drawn exactly as
// the window would draw them; the window's side supplies them, so that the
// source knows nothing of the views.
class PairDrawing {
 public:
  virtual ~PairDrawing() = default;
  // The first view: the filtered matches of results, marks of grey level
  // drawIntensity and the weight markWeight.
  virtual cv::Mat firstView(const PairInput& pair, const PairResults& results, int drawIntensity,
                            int markWeight) const = 0;
  // The 'm' view of matches, its colours drawn from the calling thread's
  // cv::theRNG().
  virtual cv::Mat flannView(const PairInput& pair, const std::vector<cv::DMatch>& matches) const = 0;
  // Gets the pair's images ready to be drawn at the size that the window
  // shows them, as far as it knows that size.
  virtual void scaleAhead(const PairInput& pair) const = 0;
};
