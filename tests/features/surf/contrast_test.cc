// A photograph and its copies of lower contrast around mid-grey, rounded to
// 8 bits as a copy on disk would be. SURF's det is proportional to the
// square of the contrast, so the threshold scaled by the same square must
// keep nearly the same keypoints, and the unit-length descriptors of the
// same points must stay nearly the same. An offset, a clamp, a rounding of
// the responses or a normalisation that depends on the image breaks both.
// And the default threshold must keep about as many points as the reference
// SURF does on the same copies.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "features/surf/surf.h"

namespace {

// Two keypoints are the same point when they lie this close, in pixels...
constexpr float kSamePlace = 1.0f;
// ... and their sizes differ by at most this share.
constexpr float kSameSize = 0.1f;

cv::Mat photograph() {
  static const cv::Mat image = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  return image;
}

cv::Mat withContrast(const cv::Mat& image, double factor) {
  cv::Mat copy;
  image.convertTo(copy, CV_8U, factor, 128 * (1 - factor));
  return copy;
}

cv::Ptr<SurfFeature2D> surfAtThreshold(double threshold) {
  SurfSettings settings;
  settings.detector.hessianThreshold = threshold;
  return SurfFeature2D::create(settings);
}

// Share of the keypoints of a that b also has at the same place and size.
double sharedShare(const std::vector<cv::KeyPoint>& a, const std::vector<cv::KeyPoint>& b) {
  int shared = 0;
  for (const cv::KeyPoint& k : a) {
    shared += std::any_of(b.begin(), b.end(), [&](const cv::KeyPoint& other) {
      return cv::norm(other.pt - k.pt) < kSamePlace && std::abs(other.size - k.size) <= kSameSize * k.size;
    });
  }
  return a.empty() ? 0 : static_cast<double>(shared) / a.size();
}

// The 8-bit rounding of a copy moves each det a little, so a point may be
// lost or gained only where its det lies near the threshold or its maximum
// near a tie with a neighbour: at most a tenth of the points. An offset of a
// fifth of the threshold on det loses more than that at either factor.
constexpr double kLeastSharedKeypoints = 0.9;

struct ContrastCase {
  double factor;
  // Least share of points whose nearest descriptor in the copy is their own:
  // rounding noise grows against the halved or quartered signal, and the
  // ratio test the system matches with needs nearly every point to pass.
  double descriptorsOwn;
};

void PrintTo(const ContrastCase& c, std::ostream* out) { *out << "contrast x" << c.factor; }

class SurfContrastTest : public testing::TestWithParam<ContrastCase> {};

TEST_P(SurfContrastTest, ThresholdScaledBySquareKeepsPointsAndDescriptors) {
  const ContrastCase c = GetParam();
  const cv::Mat image = photograph();
  const cv::Mat copy = withContrast(image, c.factor);
  const double threshold = SurfDetectorSettings().hessianThreshold;

  std::vector<cv::KeyPoint> original, scaled;
  surfAtThreshold(threshold)->detect(image, original);
  surfAtThreshold(threshold * c.factor * c.factor)->detect(copy, scaled);
  ASSERT_GT(original.size(), 1000u);
  EXPECT_GT(sharedShare(original, scaled), kLeastSharedKeypoints);
  EXPECT_GT(sharedShare(scaled, original), kLeastSharedKeypoints);

  // The same points described in both images, each with its own orientation.
  std::vector<cv::KeyPoint> inOriginal = original, inCopy = original;
  for (cv::KeyPoint& k : inOriginal) k.angle = -1;
  for (cv::KeyPoint& k : inCopy) k.angle = -1;
  cv::Mat a, b;
  SurfFeature2D::create()->compute(image, inOriginal, a);
  SurfFeature2D::create()->compute(copy, inCopy, b);
  ASSERT_EQ(inOriginal.size(), inCopy.size());
  std::vector<cv::DMatch> nearest;
  cv::BFMatcher(cv::NORM_L2).match(a, b, nearest);
  const auto own = std::count_if(nearest.begin(), nearest.end(),
                                 [](const cv::DMatch& m) { return m.queryIdx == m.trainIdx; });
  EXPECT_GT(static_cast<double>(own) / nearest.size(), c.descriptorsOwn);
}

INSTANTIATE_TEST_SUITE_P(HalfAndQuarter, SurfContrastTest,
                         testing::Values(ContrastCase{0.5, 0.95}, ContrastCase{0.25, 0.9}));

// The reference SURF's keypoint counts on this photograph and on copies of
// lower contrast around mid-grey (made as convert's "+level 20%,80%",
// "35%,65%" and "42%,58%" make them, which the copies below reproduce up to
// rounding). The default threshold must keep about as many points at every
// contrast; a gain fitted at full contrast alone kept half as many at 16%.
struct ReferenceCount {
  double factor;
  int keypoints;
};

constexpr ReferenceCount kReferenceCounts[] = {{1.0, 2554}, {0.6, 1962}, {0.3, 874}, {0.16, 133}};
// Largest relative difference from the reference's count.
constexpr double kCountTolerance = 0.15;

TEST(SurfContrast, DefaultThresholdKeepsAsManyPointsAsTheReferenceAtEveryContrast) {
  for (const ReferenceCount& reference : kReferenceCounts) {
    cv::Mat copy;
    photograph().convertTo(copy, CV_8U, reference.factor, 127.5 * (1 - reference.factor));
    std::vector<cv::KeyPoint> keypoints;
    SurfFeature2D::create()->detect(copy, keypoints);
    EXPECT_NEAR(static_cast<double>(keypoints.size()) / reference.keypoints, 1.0, kCountTolerance)
        << "contrast x" << reference.factor << ": " << keypoints.size() << " keypoints";
  }
}

}  // namespace
