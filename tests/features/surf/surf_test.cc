/*
 * Runs SURF on a photograph, on rotated, halved and blurred copies of it and on degenerate images,
 * and checks what comes out. For the copies, a Projection says where a point of the original
 * lands; repeatability and ratioMatches measure two feature sets through it, and
 * expectCloseToReference holds the figures against recorded constants. The other tests check
 * keypoint fields, descriptor shape and length, exact equality across thread counts, and which
 * keypoints compute drops. Keypoint i and descriptor row i belong together, and the matching
 * helper relies on that order.
 */
#include "features/surf/surf.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "features/feature_system_factory.h"
#include "support/scoped_thread_count.h"

namespace {

// A keypoint repeats when one of the other image lies this close to its projection.
constexpr float kRepeatDistance = 2.5f;
// A match is correct when it lies this close to the projection.
constexpr float kCorrectDistance = 3.0f;
// Ratio test on squared L2 distances, as the system's matcher has it.
constexpr float kRatio = 0.6f;

using Projection = std::function<cv::Point2f(cv::Point2f)>;

// The reference SURF's figures on the same transforms of this photograph:
// repeatability, brute-force ratio-test matches and their precision. Our
// SURF is held to the bar it was accepted with: repeatability and precision
// at most kAllowedShortfall below the reference's, and at least
// kLeastMatchShare of its matches.
struct ReferenceFigures {
  double repeatability;
  int matches;
  double precision;
};
// With the allowances below, a rotated copy must exceed 0.923 repeatability, 1872 matches (0.8 *
// 2340) and 0.95 precision.
constexpr ReferenceFigures kReferenceRotation90{0.973, 2340, 1.000};
constexpr ReferenceFigures kReferenceHalfSize{0.330, 399, 0.947};
constexpr ReferenceFigures kReferenceBlur2{0.557, 540, 0.967};
constexpr double kAllowedShortfall = 0.05;
constexpr double kLeastMatchShare = 0.8;

struct Features {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
};

// The file is decoded once, on the first call. The returned Mat shares its pixels with the static
// one, so a test must write its transforms into another Mat.
cv::Mat fixture() {
  static const cv::Mat image = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  return image;
}

// The default argument is evaluated at each call, so every call without a detector gets a newly
// created one with default settings.
Features surfOn(const cv::Mat& image, cv::Ptr<SurfFeature2D> surf = SurfFeature2D::create()) {
  Features features;
  surf->detectAndCompute(image, cv::noArray(), features.keypoints, features.descriptors);
  return features;
}

// Share of the keypoints of a whose projection lies inside b's image and
// within kRepeatDistance of a keypoint of b.
double repeatability(const Features& a, const Features& b, const Projection& project, cv::Size sizeB) {
  int common = 0, repeated = 0;
  for (const cv::KeyPoint& k : a.keypoints) {
    const cv::Point2f p = project(k.pt);
    // A point that leaves b's image cannot be found there, so it counts neither for nor against
    // the detector.
    if (p.x < 0 || p.y < 0 || p.x > sizeB.width - 1 || p.y > sizeB.height - 1) continue;
    ++common;
    for (const cv::KeyPoint& other : b.keypoints) {
      if (cv::norm(other.pt - p) < kRepeatDistance) {
        ++repeated;
        // One neighbour is enough: without the break, a dense cluster in b would count the same
        // point several times and push the share above 1.
        break;
      }
    }
  }
  // With no common point the result is 0, which fails each of the reference bars instead of
  // dividing by zero.
  return common == 0 ? 0 : static_cast<double>(repeated) / common;
}

struct MatchCounts {
  int matches = 0;
  int correct = 0;
  double precision() const { return matches == 0 ? 0 : static_cast<double>(correct) / matches; }
};

// Brute-force nearest neighbours with the ratio test.
MatchCounts ratioMatches(const Features& a, const Features& b, const Projection& project) {
  std::vector<std::vector<cv::DMatch>> knn;
  cv::BFMatcher(cv::NORM_L2).knnMatch(a.descriptors, b.descriptors, knn, 2);
  MatchCounts counts;
  for (const auto& pair : knn) {
    // Distances are squared to suit kRatio: 0.30 against 0.40 gives 0.09 < 0.096 and passes, 0.32
    // against 0.40 gives 0.1024 and fails. Two equally near neighbours fail, even at distance 0,
    // and so does a query with fewer than two neighbours.
    if (pair.size() < 2 || !(pair[0].distance * pair[0].distance < kRatio * pair[1].distance * pair[1].distance))
      continue;
    ++counts.matches;
    const cv::Point2f expected = project(a.keypoints[pair[0].queryIdx].pt);
    if (cv::norm(b.keypoints[pair[0].trainIdx].pt - expected) < kCorrectDistance) ++counts.correct;
  }
  return counts;
}

// cv::ROTATE_90_CLOCKWISE moves pixel (x, y) of an image with `rows` rows to (rows - 1 - y, x).
Projection rotation90(int rows) {
  // rows is captured by value, so the projection stays valid after this function returns. With 100
  // rows, (10, 0) goes to (99, 10).
  return [rows](cv::Point2f p) { return cv::Point2f(rows - 1 - p.y, p.x); };
}

// INTER_AREA halving maps pixel centres as x -> (x + 0.5) / 2 - 0.5.
cv::Point2f halve(cv::Point2f p) { return cv::Point2f((p.x + 0.5f) / 2 - 0.5f, (p.y + 0.5f) / 2 - 0.5f); }

// All three comparisons are strict, and they catch different failures: a detector that keeps few
// but stable points can pass on repeatability and still fall short on matches.
void expectCloseToReference(double repeatability, const MatchCounts& counts, const ReferenceFigures& reference) {
  EXPECT_GT(repeatability, reference.repeatability - kAllowedShortfall);
  EXPECT_GT(counts.matches, kLeastMatchShare * reference.matches);
  EXPECT_GT(counts.precision(), reference.precision - kAllowedShortfall);
}

// Exact comparison with no tolerance, and in order: the same keypoints in another sequence count
// as different.
bool identical(const Features& a, const Features& b) {
  if (a.keypoints.size() != b.keypoints.size()) return false;
  for (size_t i = 0; i < a.keypoints.size(); ++i) {
    const cv::KeyPoint &p = a.keypoints[i], &q = b.keypoints[i];
    if (p.pt != q.pt || p.size != q.size || p.angle != q.angle || p.response != q.response ||
        p.octave != q.octave || p.class_id != q.class_id)
      return false;
  }
  // The sizes are compared first so that memcmp reads equally many bytes from both. It treats each
  // matrix as one unbroken block of floats, so the rows must be continuous and CV_32F.
  return a.descriptors.size() == b.descriptors.size() &&
         std::memcmp(a.descriptors.data, b.descriptors.data, a.descriptors.total() * sizeof(float)) == 0;
}

TEST(Surf, KeypointsCarryScaleResponseOctaveSignAndAngle) {
  const Features features = surfOn(fixture());
  ASSERT_GT(features.keypoints.size(), 1000u);
  bool sizesGrow = false;
  for (const cv::KeyPoint& k : features.keypoints) {
    EXPECT_GT(k.response, 100);
    EXPECT_TRUE(k.class_id == 1 || k.class_id == -1);
    EXPECT_GE(k.angle, 0);
    EXPECT_LT(k.angle, 360);
    EXPECT_GE(k.octave, 0);
    EXPECT_LT(k.octave, 4);
    // A single large point in the last octave is enough; this shows that size follows scale
    // without demanding it of every keypoint.
    if (k.octave == 3) sizesGrow = sizesGrow || k.size > 100;
  }
  EXPECT_TRUE(sizesGrow);
}

TEST(Surf, RotationBy90DegreesKeepsPointsMatchesAndTurnsAngles) {
  const cv::Mat image = fixture();
  cv::Mat rotated;
  cv::rotate(image, rotated, cv::ROTATE_90_CLOCKWISE);
  const Features a = surfOn(image), b = surfOn(rotated);
  // The projection needs the height of the image before the turn, not that of the rotated copy.
  const Projection project = rotation90(image.rows);

  expectCloseToReference(repeatability(a, b, project, rotated.size()), ratioMatches(a, b, project),
                         kReferenceRotation90);

  // The same point's angle turns by 90 degrees.
  int compared = 0, turned = 0;
  for (const cv::KeyPoint& k : a.keypoints) {
    const cv::Point2f p = project(k.pt);
    for (const cv::KeyPoint& other : b.keypoints) {
      // Tighter than kRepeatDistance, and size must agree too, because points of different scale
      // can share a place and have different angles.
      if (cv::norm(other.pt - p) < 0.5f && std::abs(other.size - k.size) < 0.5f) {
        ++compared;
        // Adding 720 keeps the argument of fmod positive, since fmod keeps the sign of its
        // argument. A turn across zero then works: 350 to 80 degrees gives 450, which reduces to
        // 90.
        const float shift = std::fmod(other.angle - k.angle + 720.0f, 360.0f);
        if (std::abs(shift - 90.0f) < 10.0f) ++turned;
        break;
      }
    }
  }
  // Guards the division below and keeps a handful of lucky pairs from deciding the share.
  ASSERT_GT(compared, 1000);
  EXPECT_GT(static_cast<double>(turned) / compared, 0.95);  // measured: all
}

TEST(Surf, HalfSizeCopyKeepsCoarsePointsAndMatches) {
  const cv::Mat image = fixture();
  cv::Mat half;
  // The empty size makes resize use the two factors. The interpolation must stay INTER_AREA,
  // because halve assumes its mapping of pixel centres.
  cv::resize(image, half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
  const Features a = surfOn(image), b = surfOn(half);

  // Fine scales vanish, so repeatability is low for any detector.
  expectCloseToReference(repeatability(a, b, halve, half.size()), ratioMatches(a, b, halve), kReferenceHalfSize);
}

TEST(Surf, BlurredCopyKeepsCoarsePointsAndMatches) {
  const cv::Mat image = fixture();
  cv::Mat blurred;
  // An empty kernel size makes OpenCV derive the kernel from the sigma of 2.
  cv::GaussianBlur(image, blurred, cv::Size(), 2.0);
  const Features a = surfOn(image), b = surfOn(blurred);
  // Blurring moves no point, so the projection is the identity.
  const Projection same = [](cv::Point2f p) { return p; };

  // The first octave's fine points vanish; a detector that keeps too few
  // coarse ones falls below the reference's repeatability by more than the
  // allowance (one gave 0.48).
  expectCloseToReference(repeatability(a, b, same, blurred.size()), ratioMatches(a, b, same), kReferenceBlur2);
}

TEST(Surf, DescriptorsHaveUnitLengthAndTheConfiguredWidth) {
  const Features extended = surfOn(fixture());
  ASSERT_EQ(extended.descriptors.rows, static_cast<int>(extended.keypoints.size()));
  EXPECT_EQ(extended.descriptors.cols, 128);
  EXPECT_EQ(extended.descriptors.type(), CV_32F);
  for (int r = 0; r < extended.descriptors.rows; ++r)
    ASSERT_NEAR(cv::norm(extended.descriptors.row(r)), 1.0, 1e-4) << "row " << r;

  SurfSettings narrowSettings;
  narrowSettings.extended = false;
  const cv::Ptr<SurfFeature2D> basic = SurfFeature2D::create(narrowSettings);
  EXPECT_EQ(basic->descriptorSize(), 64);
  EXPECT_EQ(basic->descriptorType(), CV_32F);
  EXPECT_EQ(basic->defaultNorm(), cv::NORM_L2);
  const Features narrow = surfOn(fixture(), basic);
  EXPECT_EQ(narrow.descriptors.cols, 64);
  // Descriptor width must not influence detection, so both settings have to keep equally many
  // keypoints.
  EXPECT_EQ(narrow.keypoints.size(), extended.keypoints.size());
}

TEST(Surf, UprightGivesEveryKeypointTheSameAngle) {
  SurfSettings upright;
  upright.upright = true;
  const Features features = surfOn(fixture(), SurfFeature2D::create(upright));
  ASSERT_FALSE(features.keypoints.empty());
  for (const cv::KeyPoint& k : features.keypoints) ASSERT_EQ(k.angle, 0.0f);
}

TEST(Surf, ResultsDoNotDependOnTheNumberOfThreads) {
  Features single, many, again;
  {
    // The guard lives until the end of its block, so the run has to stay inside the braces with
    // it.
    const ScopedThreadCount oneThread(1);
    single = surfOn(fixture());
  }
  {
    const ScopedThreadCount eightThreads(8);
    many = surfOn(fixture());
    // A second run at the same setting separates variation from run to run from a difference
    // between one thread and eight.
    again = surfOn(fixture());
  }
  EXPECT_TRUE(identical(single, many));
  EXPECT_TRUE(identical(many, again));
}

TEST(Surf, ComputeKeepsTheGivenAnglesAndDropsWhatItCannotDescribe) {
  const cv::Mat image = fixture();
  const Features detected = surfOn(image);
  std::vector<cv::KeyPoint> keypoints(detected.keypoints.begin(), detected.keypoints.begin() + 3);
  // The point outside the image goes in at index 1, so dropping it must close the gap: the
  // keypoint now at index 2 has to come back at index 1 with its own row.
  keypoints.insert(keypoints.begin() + 1, cv::KeyPoint(-5.0f, 10.0f, 20.0f));
  // Size 0 leaves no scale to describe at. Placed last, it tests dropping at the end of the list.
  keypoints.push_back(cv::KeyPoint(50.0f, 50.0f, 0.0f));
  cv::Mat descriptors;
  SurfFeature2D::create()->compute(image, keypoints, descriptors);
  ASSERT_EQ(keypoints.size(), 3u);
  ASSERT_EQ(descriptors.rows, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keypoints[i].pt, detected.keypoints[i].pt);
    EXPECT_EQ(keypoints[i].angle, detected.keypoints[i].angle);
    // A maximum difference of 0 means every element is equal, so compute must give exactly the
    // rows detectAndCompute gave for these points.
    EXPECT_EQ(cv::norm(descriptors.row(i), detected.descriptors.row(i), cv::NORM_INF), 0);
  }
}

TEST(Surf, EmptyAndTinyImagesGiveNothing) {
  for (const cv::Size size : {cv::Size(0, 0), cv::Size(1, 1), cv::Size(7, 5), cv::Size(20, 40)}) {
    cv::Mat image(size, CV_8UC1);
    // The 0 by 0 case has no pixels to fill, so it skips the noise.
    if (!image.empty()) cv::randu(image, 0, 256);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    EXPECT_NO_THROW(SurfFeature2D::create()->detectAndCompute(image, cv::noArray(), keypoints, descriptors));
    EXPECT_TRUE(keypoints.empty()) << size;
    EXPECT_TRUE(descriptors.empty()) << size;

    // The same image then goes through the feature system, whose separate detect and compute steps
    // must also accept it without throwing.
    const std::unique_ptr<FeatureSystem> system = createFeatureSystem(featureSystemIndex("SURF"));
    EXPECT_NO_THROW(system->detectKeypoints(image, keypoints));
    EXPECT_NO_THROW(system->computeDescriptors(image, keypoints, descriptors));
    EXPECT_TRUE(keypoints.empty()) << size;
    EXPECT_TRUE(descriptors.empty()) << size;
  }
}

TEST(Surf, ComputeOnAnEmptyImageDropsTheKeypointsHandedInWithTheirRows) {
  // Both keypoints have a positive size and non-negative coordinates, so the missing image is the
  // reason they must go.
  std::vector<cv::KeyPoint> keypoints = {cv::KeyPoint(5, 5, 15), cv::KeyPoint(9, 3, 21)};
  cv::Mat descriptors;
  SurfFeature2D::create()->compute(cv::Mat(), keypoints, descriptors);
  EXPECT_TRUE(keypoints.empty());
  EXPECT_EQ(descriptors.rows, 0);
}

TEST(Surf, TheSmallestImageThatFitsTheFiltersIsDescribedInStep) {
  cv::Mat noise(30, 30, CV_8UC1);
  cv::randu(noise, 0, 256);
  Features features;
  EXPECT_NO_THROW(features = surfOn(noise));
  // The count itself is left open, since noise may give no keypoint at all; only rows and
  // keypoints must agree.
  EXPECT_EQ(features.descriptors.rows, static_cast<int>(features.keypoints.size()));
}

TEST(SurfSystem, DescribesEveryKeypointItKeepsInsideTheMargin) {
  const cv::Mat image = fixture();
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(featureSystemIndex("SURF"));
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  testing::internal::CaptureStdout();  // the border filter's lines
  system->detectKeypoints(image, keypoints);
  testing::internal::GetCapturedStdout();
  system->computeDescriptors(image, keypoints, descriptors);
  ASSERT_GT(keypoints.size(), 1000u);
  EXPECT_EQ(descriptors.rows, static_cast<int>(keypoints.size()));
  EXPECT_EQ(descriptors.cols, 128);
  EXPECT_EQ(descriptors.type(), CV_32F);
  for (const cv::KeyPoint& k : keypoints) {
    // The cast truncates, so x = 2.9 becomes 2 and fails while 3.0 passes.
    EXPECT_GE(static_cast<int>(k.pt.x), 3);
    EXPECT_LT(static_cast<int>(k.pt.x), image.cols - 3);
  }
}

}  // namespace
