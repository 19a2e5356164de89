#pragma once

// Fast-Hessian detector of SURF (Bay et al., CVIU 2008, section 3.2-3.3).
//
// Steps:
// 1. Scale space of box filters: octave o holds nOctaveLayers + 2 filter
//    sides (9, 15, 21, ...) * 2^o, the first octave's filters magnified 2^o
//    times, evaluated every 2^o pixels wherever the filter lies wholly inside
//    the image. Each sample keeps the sign of the trace Dxx + Dyy and
//    det = (Dxx * Dyy - (0.9 * Dxy)^2) * 12 * sqrt(L / 9) of the
//    area-normalised responses; the factor sqrt(L) favours coarse structures
//    a little, as natural images have less contrast at coarse scales.
// 2. Keep the samples of the inner layers whose det exceeds hessianThreshold,
//    their 8 neighbours in the layer and in the layer below, and every sample
//    of the layer above within one sample (but at least 2 pixels) of them.
// 3. Refine position and filter side with a 3-D quadratic fitted to det by
//    finite differences; drop a point whose offset exceeds one sample in any
//    direction.
//
// Keypoints: pt the refined centre in pixels; size the refined filter side L
// (the diameter of the region the filter covers; the Gaussian scale is
// 1.2 * L / 9); response the det of the sample; octave the octave index;
// class_id the trace sign (+1 or -1); angle -1 (not yet known). They come in
// the order octave, layer, row, column, whatever the number of threads.

#include <vector>

#include <opencv2/core.hpp>

#include "features/surf/box_filters.h"

struct SurfDetectorSettings {
  // Smallest det (as above, of 8-bit intensities) of a keypoint.
  double hessianThreshold = 100;
  // Octaves of the scale space; each doubles the filter-side step and the sampling interval.
  int nOctaves = 4;
  // Layers per octave in which maxima are searched.
  int nOctaveLayers = 2;
};

std::vector<cv::KeyPoint> detectSurfKeypoints(const SurfIntegralImage& integral,
                                              const SurfDetectorSettings& settings);
