// Our SURF against the reference SURF's own output on two photographs:
// box_in_scene at 30% contrast (its keypoints, and the descriptors of its
// 150 strongest) and box at full contrast (its keypoints), both with the
// default settings. Every reference keypoint is paired, strongest first,
// with the nearest unused one of ours within kSamePlace pixels whose size
// is within a factor kSameSize; then most keypoints must pair both ways,
// most pairs must agree in angle, and most described pairs in descriptor.
//
// The bounds hold on any machine: every response is a float function of
// exact integer box sums, orientation and descriptor are plain float
// arithmetic on the 8-bit pixels and cv::fastAtan2 (no processor-specific
// path), and the measured figures (below) leave wide margins for rounding
// that differs between compilers.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "features/surf/surf.h"

namespace {

constexpr float kSamePlace = 1.5f;
constexpr float kSameSize = 1.25f;
constexpr float kSameAngleDegrees = 5;
constexpr double kSameDescriptor = 0.2;

// Shares that must be met; measured: 1.000 both ways, 1.000 of the angles,
// 0.99 of the descriptors (0.003 apart in the median).
constexpr double kLeastPaired = 0.9;
constexpr double kLeastSameAngle = 0.95;
constexpr double kLeastSameDescriptor = 0.9;

struct Reference {
  std::vector<cv::KeyPoint> keypoints;
  // Rows for the first keypoints, which are the strongest.
  cv::Mat descriptors;
};

// The fixture's keypoints are rows of x, y, size, angle, response, octave,
// class_id.
Reference readReference(const std::string& stem) {
  cv::FileStorage file(std::string(MATCHJUDGE_FIXTURES) + "/surf-reference/" + stem + ".yml.gz",
                       cv::FileStorage::READ);
  cv::Mat rows;
  file["keypoints"] >> rows;
  Reference reference;
  file["descriptors"] >> reference.descriptors;
  for (int r = 0; r < rows.rows; ++r) {
    const float* v = rows.ptr<float>(r);
    reference.keypoints.emplace_back(cv::Point2f(v[0], v[1]), v[2], v[3], v[4], static_cast<int>(v[5]),
                                     static_cast<int>(v[6]));
  }
  return reference;
}

struct Agreement {
  double reproduced = 0;    // share of the reference's keypoints paired
  double kept = 0;          // share of ours paired
  double sameAngle = 0;     // share of the pairs
  double sameDescriptor = 0;  // share of the pairs whose reference descriptor is stored
};

Agreement agreement(const Reference& reference, const std::vector<cv::KeyPoint>& ours, const cv::Mat& descriptors) {
  std::vector<int> order(reference.keypoints.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return reference.keypoints[a].response > reference.keypoints[b].response;
  });
  std::vector<bool> used(ours.size(), false);
  int pairs = 0, sameAngle = 0, described = 0, sameDescriptor = 0;
  for (const int r : order) {
    const cv::KeyPoint& k = reference.keypoints[r];
    int best = -1;
    float bestDistance = kSamePlace;
    for (size_t o = 0; o < ours.size(); ++o) {
      const float distance = static_cast<float>(cv::norm(ours[o].pt - k.pt));
      const float ratio = ours[o].size / k.size;
      if (used[o] || distance > bestDistance || ratio > kSameSize || ratio < 1 / kSameSize) continue;
      best = static_cast<int>(o);
      bestDistance = distance;
    }
    if (best < 0) continue;
    used[best] = true;
    ++pairs;
    const float turn = std::abs(std::remainder(ours[best].angle - k.angle, 360.0f));
    sameAngle += turn <= kSameAngleDegrees;
    if (r < reference.descriptors.rows) {
      ++described;
      sameDescriptor += cv::norm(descriptors.row(best), reference.descriptors.row(r)) <= kSameDescriptor;
    }
  }
  Agreement result;
  result.reproduced = static_cast<double>(pairs) / reference.keypoints.size();
  result.kept = ours.empty() ? 0 : static_cast<double>(pairs) / ours.size();
  result.sameAngle = pairs == 0 ? 0 : static_cast<double>(sameAngle) / pairs;
  result.sameDescriptor = described == 0 ? 1 : static_cast<double>(sameDescriptor) / described;
  return result;
}

class SurfReferenceTest : public testing::TestWithParam<std::string> {};

TEST_P(SurfReferenceTest, ReproducesTheReferencesKeypointsAnglesAndDescriptors) {
  const std::string stem = GetParam();
  const Reference reference = readReference(stem);
  ASSERT_GT(reference.keypoints.size(), 300u) << stem;
  const cv::Mat image =
      cv::imread(std::string(MATCHJUDGE_FIXTURES) + "/surf-reference/" + stem + ".png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(image.empty()) << stem;

  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  SurfFeature2D::create()->detectAndCompute(image, cv::noArray(), keypoints, descriptors);
  const Agreement a = agreement(reference, keypoints, descriptors);
  EXPECT_GE(a.reproduced, kLeastPaired) << stem;
  EXPECT_GE(a.kept, kLeastPaired) << stem;
  EXPECT_GE(a.sameAngle, kLeastSameAngle) << stem;
  EXPECT_GE(a.sameDescriptor, kLeastSameDescriptor) << stem;
}

INSTANTIATE_TEST_SUITE_P(LowAndFullContrast, SurfReferenceTest, testing::Values("box_in_scene_c30", "box_c100"));

}  // namespace
