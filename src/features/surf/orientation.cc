#include "features/surf/orientation.h"

#include <array>
#include <cmath>

#include "parallel/parallel_loop.h"

namespace {

// Radius of the sampled disc, in units of s; the disc includes its rim.
constexpr int kSampleRadius = 6;
// Sigma of the Gaussian weighting the responses, in units of s.
constexpr float kWeightSigma = 2.5f;
// The Haar wavelets' side is twice the nearest whole number of pixels to
// this many s.
constexpr float kHaarHalfSide = 2.0f;
// Whole degrees of a turn, and where the windows are centred.
constexpr int kDegrees = 360;
constexpr int kWindowSpacing = 5;
// A window takes the responses whose whole-degree direction lies less than
// this far from its centre: 59 whole degrees, a turn's sixth less one.
constexpr int kWindowReach = 30;

struct SamplePoint {
  int i, j;
  float weight;
};

// The grid points of the disc and their Gaussian weights.
const std::vector<SamplePoint>& samplePoints() {
  static const std::vector<SamplePoint> points = [] {
    std::vector<SamplePoint> result;
    for (int j = -kSampleRadius; j <= kSampleRadius; ++j)
      for (int i = -kSampleRadius; i <= kSampleRadius; ++i)
        if (i * i + j * j <= kSampleRadius * kSampleRadius)
          result.push_back({i, j, std::exp(-(i * i + j * j) / (2 * kWeightSigma * kWeightSigma))});
    return result;
  }();
  return points;
}

}  // namespace

float surfOrientation(const SurfIntegralImage& integral, const cv::KeyPoint& keypoint) {
  const float s = surfScale(keypoint.size);
  const int half = cvRound(kHaarHalfSide * s);
  const int side = 2 * half;
  // Summed weighted responses per whole degree of direction.
  std::array<double, kDegrees> sumX{}, sumY{};
  for (const SamplePoint& p : samplePoints()) {
    // The wavelet's top-left pixel, nearest to where a window of this side
    // centred on the sample starts.
    const int left = cvRound(keypoint.pt.x + p.i * s - (side - 1) / 2.0f);
    const int top = cvRound(keypoint.pt.y + p.j * s - (side - 1) / 2.0f);
    if (left < 0 || top < 0 || left + side > integral.cols() || top + side > integral.rows()) continue;
    float dx, dy;
    haarResponses(integral, left + half, top + half, half, dx, dy);
    dx *= p.weight;
    dy *= p.weight;
    const int degree = cvRound(cv::fastAtan2(dy, dx)) % kDegrees;
    sumX[degree] += dx;
    sumY[degree] += dy;
  }

  // Running sums over the directions, three times round, so that every
  // window, centred in the middle turn, is one difference.
  std::array<double, 3 * kDegrees + 1> runX{}, runY{};
  for (int d = 0; d < 3 * kDegrees; ++d) {
    runX[d + 1] = runX[d] + sumX[d % kDegrees];
    runY[d + 1] = runY[d] + sumY[d % kDegrees];
  }
  double bestX = 0, bestY = 0, bestLength = 0;
  for (int centre = kDegrees; centre < 2 * kDegrees; centre += kWindowSpacing) {
    const int first = centre - kWindowReach + 1, end = centre + kWindowReach;
    const double x = runX[end] - runX[first], y = runY[end] - runY[first];
    const double length = x * x + y * y;
    if (length > bestLength) {
      bestLength = length;
      bestX = x;
      bestY = y;
    }
  }
  return cv::fastAtan2(static_cast<float>(bestY), static_cast<float>(bestX));
}

void assignMissingSurfOrientations(const SurfIntegralImage& integral, std::vector<cv::KeyPoint>& keypoints) {
  const int count = static_cast<int>(keypoints.size());
  parallelLoop(cv::Range(0, count), count, [&](const cv::Range& range) {
    for (int k = range.start; k < range.end; ++k)
      if (!(keypoints[k].angle >= 0)) keypoints[k].angle = surfOrientation(integral, keypoints[k]);
  });
}
