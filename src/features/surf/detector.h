#pragma once

// Fast-Hessian detector of SURF (Bay et al., CVIU 2008, section 3.2-3.3),
// computed as the reference SURF computes it; every rule below was read off
// that reference's keypoints (position, size, response, octave and sign
// agree with them to float rounding on the photographs we measured).
//
// Steps:
// 1. Scale space of box filters (box_filters.h): octave o holds
//    nOctaveLayers + 2 filter sides (9, 15, 21, 27, ...) * 2^o, sampled every
//    2^o pixels. Grid sample i of an octave stands for the window whose
//    top-left pixel is i * 2^o + 2^(o-1) - side / 2 (integer halves; 2^(o-1)
//    is 0 in the first octave); a window is evaluated only where it lies
//    wholly inside the image. Each sample keeps
//    det = Dxx * Dyy - (0.9 * Dxy)^2 of the lobe-normalised responses and
//    the sign of the trace Dxx + Dyy.
// 2. Keep the samples of the inner layers whose det exceeds hessianThreshold
//    and all 26 neighbours in their layer and the layers below and above.
//    An octave is searched while the layer above its first inner layer fits
//    the image three samples across and down, even where larger layers do
//    not fit (as the reference searches small images).
// 3. Refine position and filter side with a 3-D quadratic fitted to det by
//    finite differences; drop a point whose offset exceeds one sample in any
//    direction.
//
// Where this parts from the paper:
// - The paper's octaves grow the side step (15, 27, 39, 51 in the second);
//   here every side doubles per octave (18, 30, 42, 54), which the
//   reference's sizes show (they cluster at 15, 21; 30, 42; 60, 84; ...).
// - The paper divides each response by the filter's area; here by one
//   lobe's area, so Dxy counts about twice as much against Dxx * Dyy as the
//   paper's weight 0.9 intends (box_filters.h). The reference's responses
//   equal this det to float rounding; its Dxx * Dyy term is 25 to 33 times
//   the area-normalised one ((L^2 / middle lobe area)^2: 29 at L = 9, 25 at
//   15, 33 at 21), which is why the threshold 100 keeps as many points as
//   it does.
// - The paper rejects offsets beyond half a sample; the reference keeps
//   them up to one sample (on aero1 its offsets reach 0.9998, and every
//   candidate beyond 1 is missing from its keypoints).
//
// What the threshold means. Every response is a linear function of the
// pixels: box sums are exact integers, each divided by a constant area.
// Nothing depends on the image itself: no normalisation of intensities, no
// offset, no clamp, no rounding of a response. Multiplying the contrast
// around any grey level by k therefore multiplies every det by k^2 exactly,
// and hessianThreshold t on an image keeps the points that k^2 * t keeps on
// its copy of k times the contrast, up to the 8-bit rounding of that copy.
//
// Keypoints: pt the refined centre of the window in pixels; size the refined
// filter side rounded to whole pixels (the reference's; the Gaussian scale is
// 1.2 * size / 9); response the det of the sample; octave the octave index;
// class_id the trace sign (+1 or -1); angle -1 (not yet known). They come in
// the order octave, layer, row, column, whatever the number of threads.

#include <vector>

#include <opencv2/core.hpp>

#include "features/surf/box_filters.h"

struct SurfDetectorSettings {
  // A keypoint's det (as above, of 8-bit intensities) must exceed this;
  // scale it by k^2 for an image of k times the contrast.
  double hessianThreshold = 100;
  // Octaves of the scale space; each doubles the filter-side step and the sampling interval.
  int nOctaves = 4;
  // Layers per octave in which maxima are searched.
  int nOctaveLayers = 2;
};

std::vector<cv::KeyPoint> detectSurfKeypoints(const SurfIntegralImage& integral,
                                              const SurfDetectorSettings& settings);
