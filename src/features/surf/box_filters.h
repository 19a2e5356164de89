#pragma once

// The integral image of an 8-bit grey picture and the box filters SURF builds
// on (Bay et al., "Speeded-Up Robust Features", CVIU 2008, section 3.1).
//
// Conventions: pixel (x, y) has its centre at integer coordinates, x to the
// right, y down. Corner (x, y) of the integral image holds the sum of the
// pixels left of column x and above row y, so a box over rows [top, bottom)
// and columns [left, right) costs four look-ups. Sums are kept modulo 2^32: a
// box sum is then exact whenever the true sum is below 2^32 (boxes of up to
// 16 M pixels), whatever the size of the image. cv::integral computes them:
// its 32-bit sums wrap in two's complement, and read as unsigned they are the
// sums modulo 2^32; it took a third of the time of our own loop on the
// benchmark (bench/surf_bench.cc: 42 against 132 us on graf1).
//
// - HessianBoxFilter: the box approximations Dxx, Dyy, Dxy of the second
//   derivatives of a Gaussian for a filter side L (9, 15, 21, ...), each
//   divided by the area of one of its lobes.
// - haarResponses: the Haar wavelet responses dx, dy of a given side, used by
//   the orientation.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

class SurfIntegralImage {
 public:
  // grey: CV_8UC1, possibly empty.
  explicit SurfIntegralImage(const cv::Mat& grey);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Elements from one integral-image row to the next.
  std::ptrdiff_t stride() const { return stride_; }
  // The integral-image corner (x, y), 0 <= x <= cols, 0 <= y <= rows.
  const uint32_t* corner(int x, int y) const { return origin_ + y * stride_ + x; }

  // Sum of the pixels in rows [top, bottom) and columns [left, right); the box
  // must lie inside the image.
  int boxSum(int left, int top, int right, int bottom) const {
    const uint32_t* upper = origin_ + top * stride_;
    const uint32_t* lower = origin_ + bottom * stride_;
    return static_cast<int>(lower[right] - lower[left] - upper[right] + upper[left]);
  }

 private:
  int rows_;
  int cols_;
  // CV_32S, (rows + 1) x (cols + 1), read through origin_ as unsigned.
  cv::Mat sums_;
  std::ptrdiff_t stride_;
  const uint32_t* origin_;
};

// Lobe-normalised second-derivative responses of one filter window.
struct HessianResponses {
  float dxx;
  float dyy;
  float dxy;
};

// Box filters of side L (9, 15, 21, ... and their doubles in coarser
// octaves) over an L x L window, laid out as the 9 x 9 filter magnified by
// L / 9 with every lobe edge rounded to the nearest pixel. In the 9 x 9
// window, with [x0, x1) x [y0, y1) from its top-left pixel: Dxx has lobes
// [0, 3), [3, 6), [6, 9) x [2, 7) weighted +1, -2, +1; Dyy is its transpose;
// Dxy has the four lobes [1, 4) and [5, 8) squared, +1 top-left and
// bottom-right, -1 top-right and bottom-left, leaving the middle row and
// column out. Where L / 9 is not whole the rounding shapes the lobes: at
// L = 21 Dxx's lobes are 7 x 11 pixels (not 7 x 13) and Dxy's leave three
// rows and columns out.
//
// Each response is divided by the area of one of its lobes (Dxx and Dyy by
// their middle lobe's, Dxy by one square's), which makes it a difference of
// mean grey levels. Those areas grow about as L^2 (2 L^2 / 9 and L^2 / 9),
// so this is the published normalisation by filter size up to a factor near
// 4.5 for Dxx and Dyy and near 9 for Dxy; Dxy thereby weighs about twice as
// much in the determinant as under a normalisation by the window's area.
class HessianBoxFilter {
 public:
  HessianBoxFilter(int side, const SurfIntegralImage& integral);

  int side() const { return side_; }

  // Responses of the window whose top-left pixel's integral-image corner is
  // topLeft (integral.corner(x, y) for the window's pixel (x, y)); the window
  // must lie inside the image.
  HessianResponses at(const uint32_t* topLeft) const {
    auto box = [topLeft](const std::ptrdiff_t* c) {
      return static_cast<int>(topLeft[c[3]] - topLeft[c[2]] - topLeft[c[1]] + topLeft[c[0]]);
    };
    const int dxx = box(corners_[0]) - 3 * box(corners_[1]);
    const int dyy = box(corners_[2]) - 3 * box(corners_[3]);
    const int dxy = box(corners_[4]) + box(corners_[5]) - box(corners_[6]) - box(corners_[7]);
    return {dxx * inverseSecondArea_, dyy * inverseSecondArea_, dxy * inverseMixedArea_};
  }

 private:
  int side_;
  // 1 / area of Dxx's middle lobe, and of one of Dxy's squares.
  float inverseSecondArea_;
  float inverseMixedArea_;
  // Per box, the offsets of its top-left, top-right, bottom-left and
  // bottom-right integral corners from the window's top-left corner.
  std::ptrdiff_t corners_[8][4];
};

// Haar wavelet responses of side 2 * halfSide whose dividing lines run along
// the pixel boundaries at x = cx - 0.5 and y = cy - 0.5: dx = right half minus
// left half, dy = bottom half minus top half (unnormalised sums). The
// wavelet must lie inside the image.
inline void haarResponses(const SurfIntegralImage& integral, int cx, int cy, int halfSide, float& dx,
                          float& dy) {
  const std::ptrdiff_t s = integral.stride();
  const uint32_t* c00 = integral.corner(cx - halfSide, cy - halfSide);
  const uint32_t* c01 = c00 + halfSide;
  const uint32_t* c02 = c01 + halfSide;
  const uint32_t* c10 = c00 + halfSide * s;
  const uint32_t* c11 = c10 + halfSide;
  const uint32_t* c12 = c11 + halfSide;
  const uint32_t* c20 = c10 + halfSide * s;
  const uint32_t* c21 = c20 + halfSide;
  const uint32_t* c22 = c21 + halfSide;
  const int topLeft = static_cast<int>(*c11 - *c10 - *c01 + *c00);
  const int topRight = static_cast<int>(*c12 - *c11 - *c02 + *c01);
  const int bottomLeft = static_cast<int>(*c21 - *c20 - *c11 + *c10);
  const int bottomRight = static_cast<int>(*c22 - *c21 - *c12 + *c11);
  dx = static_cast<float>(topRight + bottomRight - topLeft - bottomLeft);
  dy = static_cast<float>(bottomLeft + bottomRight - topLeft - topRight);
}
