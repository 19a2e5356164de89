#pragma once

// Fast-Hessian detector of SURF (Bay et al., CVIU 2008, section 3.2-3.3).
//
// Steps:
// 1. Scale space of box filters: octave o holds nOctaveLayers + 2 filter
//    sides (9, 15, 21, ...) * 2^o, the first octave's filters magnified 2^o
//    times, evaluated every 2^o pixels wherever the filter lies wholly inside
//    the image. Each sample keeps the sign of the trace Dxx + Dyy and
//    det = (Dxx * Dyy - (0.9 * Dxy)^2) * 11.5 * (L / 9)^0.75 of the
//    area-normalised responses (the two factors are explained below).
// 2. Keep the samples of the inner layers whose det exceeds hessianThreshold,
//    their 8 neighbours in the layer and in the layer below, and every sample
//    of the layer above within one sample (but at least 2 pixels) of them.
//    The wider reach towards the coarser layer is the third calibration: its
//    broad peak may lie a pixel or two off, and without it pixel-sized
//    texture around a coarse structure and bumps along straight edges (the
//    border of a rotated photograph on a black canvas) make spurious maxima.
// 3. Refine position and filter side with a 3-D quadratic fitted to det by
//    finite differences; drop a point whose offset exceeds one sample in any
//    direction.
//
// What the threshold means. Every response is a linear function of the
// pixels: box sums are exact integers, and each is divided by its filter's
// area, as the paper normalises them, so that it measures a second
// derivative in grey levels whatever the filter side (a copy magnified m
// times gives the same responses at m times the side). Nothing depends on
// the image itself: no normalisation of intensities, no offset, no clamp, no
// rounding of a response, and the Dxy weight and both factors are constants.
// Multiplying the contrast around any grey level by k therefore multiplies
// every det by k^2 exactly, and hessianThreshold t on an image keeps the
// points that k^2 * t keeps on its copy of k times the contrast, up to the
// 8-bit rounding of that copy.
//
// The paper fixes the normalisation but not the unit of the threshold; the
// two factors on det are this implementation's calibration:
// - (L / 9)^0.75 normalises in scale with gamma = 1.1875 instead of the
//   area's gamma = 1 (det grows as sigma^(4 gamma)); coarse structures,
//   which have less contrast than fine ones in natural images, then compete
//   with them, and blurred photographs keep their keypoints at coarser
//   scales (with gamma = 1, precision under a Gaussian blur of sigma 2 on
//   leuvenA falls from 0.81 to 0.76).
// - 11.5 makes the default threshold 100 keep as many points as the
//   reference SURF at 100. Gain and power can only be measured where the
//   threshold decides: on full-contrast photographs 50 to 85% of all maxima
//   exceed it, and a gain 20% lower changes counts there by 3 to 10%, but by
//   20 to 45% on copies of 15% contrast. The pair is the one whose counts lie
//   closest to the reference's on leuvenA, aero1 and box_in_scene at 100,
//   60, 30 and 15% contrast (all within 13%; power 0.5 left 18%, and a gain
//   fitted at full contrast alone found half the reference's points at 15%).
//   Counts it was not fitted to agree as well: graf1 within 15%, the
//   transformed copies of aero1 at 30% contrast within 21%.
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
  // Smallest det (as above, of 8-bit intensities) of a keypoint; scale it
  // by k^2 for an image of k times the contrast.
  double hessianThreshold = 100;
  // Octaves of the scale space; each doubles the filter-side step and the sampling interval.
  int nOctaves = 4;
  // Layers per octave in which maxima are searched.
  int nOctaveLayers = 2;
};

std::vector<cv::KeyPoint> detectSurfKeypoints(const SurfIntegralImage& integral,
                                              const SurfDetectorSettings& settings);
