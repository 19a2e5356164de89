#include "features/surf/box_filters.h"

#include <gtest/gtest.h>

namespace {

cv::Mat randomImage(int rows, int cols) {
  cv::Mat image(rows, cols, CV_8UC1);
  cv::RNG rng(7);
  rng.fill(image, cv::RNG::UNIFORM, 0, 256);
  return image;
}

// Sum of image over the inclusive pixel ranges [x0, x1] x [y0, y1], pixels
// outside the image counting as zero.
double bruteSum(const cv::Mat& image, int x0, int x1, int y0, int y1) {
  double sum = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x >= 0 && y >= 0 && x < image.cols && y < image.rows) sum += image.at<uint8_t>(y, x);
  return sum;
}

struct FilterCase {
  int side;
  int magnification;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.side << "x" << c.magnification; }

class HessianBoxFilterTest : public testing::TestWithParam<FilterCase> {};

// The filters written out lobe by lobe, for the first-octave side and its
// magnification m (m x m pixels per first-octave pixel, from the named one).
TEST_P(HessianBoxFilterTest, MatchesBruteForceLobeSums) {
  const FilterCase c = GetParam();
  const cv::Mat image = randomImage(70, 80);
  const SurfIntegralImage integral(image);
  const HessianBoxFilter filter(c.side, c.magnification, integral);
  const int m = c.magnification;
  const int l = c.side / 3;
  const int half = (c.side - 1) / 2;
  const double area = static_cast<double>(c.side * m) * (c.side * m);
  // A box over first-octave offsets [a0, a1] x [b0, b1] around (x, y).
  auto box = [&](int x, int y, int a0, int a1, int b0, int b1) {
    return bruteSum(image, x + a0 * m, x + a1 * m + m - 1, y + b0 * m, y + b1 * m + m - 1);
  };
  for (const cv::Point centre : {cv::Point(35, 33), cv::Point(40, 36), cv::Point(37, 40)}) {
    const int x = centre.x, y = centre.y;
    const double dyy = box(x, y, -(l - 1), l - 1, -half, -half + l - 1) -
                       2 * box(x, y, -(l - 1), l - 1, -(l - 1) / 2, (l - 1) / 2) +
                       box(x, y, -(l - 1), l - 1, half - l + 1, half);
    const double dxx = box(x, y, -half, -half + l - 1, -(l - 1), l - 1) -
                       2 * box(x, y, -(l - 1) / 2, (l - 1) / 2, -(l - 1), l - 1) +
                       box(x, y, half - l + 1, half, -(l - 1), l - 1);
    const double dxy = box(x, y, -l, -1, -l, -1) - box(x, y, 1, l, -l, -1) - box(x, y, -l, -1, 1, l) +
                       box(x, y, 1, l, 1, l);
    const HessianResponses r = filter.at(integral.corner(x, y));
    EXPECT_NEAR(r.dxx, dxx / area, 1e-4) << "at " << centre;
    EXPECT_NEAR(r.dyy, dyy / area, 1e-4) << "at " << centre;
    EXPECT_NEAR(r.dxy, dxy / area, 1e-4) << "at " << centre;
  }
}

INSTANTIATE_TEST_SUITE_P(SidesAndMagnifications, HessianBoxFilterTest,
                         testing::Values(FilterCase{9, 1}, FilterCase{15, 1}, FilterCase{27, 1}, FilterCase{9, 2},
                                         FilterCase{21, 2}));

TEST(HaarResponses, MatchBruteForceInsideAndClippedAtTheBorder) {
  const cv::Mat image = randomImage(30, 40);
  const SurfIntegralImage integral(image);
  const int half = 3;
  for (const cv::Point c : {cv::Point(20, 15), cv::Point(1, 2), cv::Point(39, 29), cv::Point(45, -2)}) {
    float dx, dy;
    haarResponses(integral, c.x, c.y, half, dx, dy);
    const double left = bruteSum(image, c.x - half, c.x - 1, c.y - half, c.y + half - 1);
    const double right = bruteSum(image, c.x, c.x + half - 1, c.y - half, c.y + half - 1);
    const double top = bruteSum(image, c.x - half, c.x + half - 1, c.y - half, c.y - 1);
    const double bottom = bruteSum(image, c.x - half, c.x + half - 1, c.y, c.y + half - 1);
    EXPECT_EQ(dx, right - left) << "at " << c;
    EXPECT_EQ(dy, bottom - top) << "at " << c;
  }
}

TEST(SurfIntegralImage, BoxSumsAreExactAcrossTheWholeImage) {
  const cv::Mat image = randomImage(25, 31);
  const SurfIntegralImage integral(image);
  EXPECT_EQ(integral.boxSum(0, 0, 31, 25), bruteSum(image, 0, 30, 0, 24));
  EXPECT_EQ(integral.boxSum(4, 7, 5, 8), image.at<uint8_t>(7, 4));
  EXPECT_EQ(integral.boxSum(10, 3, 10, 20), 0);
}

// A white image of 9 M pixels sums to more than 2^31, where 32-bit
// integral sums wrap; box sums near its far corner must still be exact.
TEST(SurfIntegralImage, BoxSumsStayExactWhereTheRunningSumsWrap) {
  const cv::Mat white(3000, 3000, CV_8UC1, cv::Scalar(255));
  const SurfIntegralImage integral(white);
  EXPECT_EQ(integral.boxSum(2990, 2990, 3000, 3000), 100 * 255);
  EXPECT_EQ(integral.boxSum(0, 2999, 3000, 3000), 3000 * 255);
  EXPECT_EQ(integral.boxSum(2999, 0, 3000, 3000), 3000 * 255);
}

}  // namespace
