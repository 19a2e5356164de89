#include "features/surf/orientation.h"

#include <algorithm>
#include <cmath>

namespace {

// Radius of the sampled disc, in units of s.
constexpr int kSampleRadius = 6;
// Sigma of the Gaussian weighting the responses, in units of s.
constexpr float kWeightSigma = 2.0f;
// Side of the Haar wavelets, in units of s.
constexpr float kHaarSide = 4.0f;
// Opening of the sliding window.
constexpr float kWindowAngle = static_cast<float>(CV_PI / 3);
constexpr float kTwoPi = static_cast<float>(2 * CV_PI);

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

struct Response {
  float angle, dx, dy;
};

}  // namespace

float surfOrientation(const SurfIntegralImage& integral, const cv::KeyPoint& keypoint) {
  const float s = surfScale(keypoint.size);
  const int haarHalf = std::max(1, cvRound(kHaarSide * s / 2));
  const std::vector<SamplePoint>& points = samplePoints();

  // Weighted responses, sorted by direction.
  std::vector<Response> responses;
  responses.reserve(points.size());
  for (const SamplePoint& p : points) {
    // The wavelet's dividing lines run along pixel boundaries at c - 0.5.
    const int cx = static_cast<int>(std::floor(keypoint.pt.x + p.i * s + 1.0f));
    const int cy = static_cast<int>(std::floor(keypoint.pt.y + p.j * s + 1.0f));
    float dx, dy;
    haarResponses(integral, cx, cy, haarHalf, dx, dy);
    if (dx == 0 && dy == 0) continue;
    dx *= p.weight;
    dy *= p.weight;
    responses.push_back({std::atan2(dy, dx), dx, dy});
  }
  if (responses.empty()) return 0;
  std::sort(responses.begin(), responses.end(), [](const Response& a, const Response& b) {
    return a.angle < b.angle || (a.angle == b.angle && (a.dx < b.dx || (a.dx == b.dx && a.dy < b.dy)));
  });

  // Slide the window from each response's direction; end runs over the
  // responses twice to cover the wrap-around.
  const int n = static_cast<int>(responses.size());
  double sumX = 0, sumY = 0, bestX = 0, bestY = 0, bestLength = -1;
  int end = 0;
  for (int start = 0; start < n; ++start) {
    const float limit = responses[start].angle + kWindowAngle;
    while (end < start + n) {
      const Response& r = responses[end % n];
      const float angle = end < n ? r.angle : r.angle + kTwoPi;
      if (angle >= limit) break;
      sumX += r.dx;
      sumY += r.dy;
      ++end;
    }
    const double length = sumX * sumX + sumY * sumY;
    if (length > bestLength) {
      bestLength = length;
      bestX = sumX;
      bestY = sumY;
    }
    sumX -= responses[start].dx;
    sumY -= responses[start].dy;
  }

  float degrees = static_cast<float>(std::atan2(bestY, bestX) * 180 / CV_PI);
  if (degrees < 0) degrees += 360;
  if (degrees >= 360) degrees -= 360;
  return degrees;
}

void assignMissingSurfOrientations(const SurfIntegralImage& integral, std::vector<cv::KeyPoint>& keypoints) {
  cv::parallel_for_(cv::Range(0, static_cast<int>(keypoints.size())), [&](const cv::Range& range) {
    for (int k = range.start; k < range.end; ++k)
      if (!(keypoints[k].angle >= 0)) keypoints[k].angle = surfOrientation(integral, keypoints[k]);
  });
}
