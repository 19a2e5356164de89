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

// The lobe edges of the 9 x 9 filter magnified to side, rounded to the
// nearest pixel, written out per side so that a slip in the scaling shows.
struct FilterCase {
  int side;
  // Edges 1 to 8 of the 9 x 9 layout (0 stays 0, 9 becomes the side).
  int edges[9];
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.side; }

class HessianBoxFilterTest : public testing::TestWithParam<FilterCase> {};

// The filters written out lobe by lobe, each divided by one lobe's area.
TEST_P(HessianBoxFilterTest, MatchesBruteForceLobeMeans) {
  const FilterCase c = GetParam();
  const cv::Mat image = randomImage(120, 130);
  const SurfIntegralImage integral(image);
  const HessianBoxFilter filter(c.side, integral);
  auto e = [&](int v) { return v == 9 ? c.side : c.edges[v]; };
  // The sum over [x0, x1) x [y0, y1) of the layout, from the window at (x, y).
  auto box = [&](int x, int y, int x0, int y0, int x1, int y1) {
    return bruteSum(image, x + e(x0), x + e(x1) - 1, y + e(y0), y + e(y1) - 1);
  };
  const double middleLobe = (e(6) - e(3)) * (e(7) - e(2));
  const double square = (e(4) - e(1)) * (e(4) - e(1));
  for (const cv::Point window : {cv::Point(0, 0), cv::Point(13, 20), cv::Point(130 - c.side, 120 - c.side)}) {
    const int x = window.x, y = window.y;
    const double dxx = box(x, y, 0, 2, 3, 7) - 2 * box(x, y, 3, 2, 6, 7) + box(x, y, 6, 2, 9, 7);
    const double dyy = box(x, y, 2, 0, 7, 3) - 2 * box(x, y, 2, 3, 7, 6) + box(x, y, 2, 6, 7, 9);
    const double dxy =
        box(x, y, 1, 1, 4, 4) - box(x, y, 5, 1, 8, 4) - box(x, y, 1, 5, 4, 8) + box(x, y, 5, 5, 8, 8);
    const HessianResponses r = filter.at(integral.corner(x, y));
    EXPECT_NEAR(r.dxx, dxx / middleLobe, 1e-3) << "at " << window;
    EXPECT_NEAR(r.dyy, dyy / middleLobe, 1e-3) << "at " << window;
    EXPECT_NEAR(r.dxy, dxy / square, 1e-3) << "at " << window;
  }
}

// Side 21 is where rounding reshapes the lobes most: Dxx's are 7 x 11, and
// Dxy's squares leave three rows and columns out.
INSTANTIATE_TEST_SUITE_P(
    FirstAndCoarserOctaves, HessianBoxFilterTest,
    testing::Values(FilterCase{9, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, FilterCase{15, {0, 2, 3, 5, 7, 8, 10, 12, 13}},
                    FilterCase{21, {0, 2, 5, 7, 9, 12, 14, 16, 19}}, FilterCase{18, {0, 2, 4, 6, 8, 10, 12, 14, 16}},
                    FilterCase{30, {0, 3, 7, 10, 13, 17, 20, 23, 27}},
                    FilterCase{84, {0, 9, 19, 28, 37, 47, 56, 65, 75}}));

TEST(HaarResponses, MatchBruteForceUpToTheBorder) {
  const cv::Mat image = randomImage(30, 40);
  const SurfIntegralImage integral(image);
  const int half = 3;
  for (const cv::Point c : {cv::Point(20, 15), cv::Point(3, 3), cv::Point(37, 27)}) {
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
