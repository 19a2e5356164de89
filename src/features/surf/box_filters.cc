#include "features/surf/box_filters.h"

#include <opencv2/imgproc.hpp>

SurfIntegralImage::SurfIntegralImage(const cv::Mat& grey) : rows_(grey.rows), cols_(grey.cols) {
  CV_Assert(grey.empty() || grey.type() == CV_8UC1);
  if (grey.empty())
    sums_ = cv::Mat::zeros(grey.rows + 1, grey.cols + 1, CV_32S);
  else
    cv::integral(grey, sums_, CV_32S);
  stride_ = static_cast<std::ptrdiff_t>(sums_.step1());
  origin_ = reinterpret_cast<const uint32_t*>(sums_.ptr<int32_t>(0));
}

namespace {

// The 9 x 9 filter's lobe edge at v (0 to 9), magnified to side L. No edge
// falls halfway between two pixels: v * L / 9 would need 2 v L to be an odd
// multiple of 9, and 2 v L is even.
int scaledEdge(int v, int side) { return cvRound(v * side / 9.0); }

}  // namespace

HessianBoxFilter::HessianBoxFilter(int side, const SurfIntegralImage& integral) : side_(side) {
  CV_Assert(side >= 9);
  const std::ptrdiff_t stride = integral.stride();
  // A box over [x0, x1) x [y0, y1) of the 9 x 9 layout.
  auto setBox = [&](int index, int x0, int y0, int x1, int y1) {
    x0 = scaledEdge(x0, side);
    y0 = scaledEdge(y0, side);
    x1 = scaledEdge(x1, side);
    y1 = scaledEdge(y1, side);
    corners_[index][0] = y0 * stride + x0;
    corners_[index][1] = y0 * stride + x1;
    corners_[index][2] = y1 * stride + x0;
    corners_[index][3] = y1 * stride + x1;
  };
  // Dxx: the three lobes together minus three times the middle one.
  setBox(0, 0, 2, 9, 7);
  setBox(1, 3, 2, 6, 7);
  // Dyy: the transpose.
  setBox(2, 2, 0, 7, 9);
  setBox(3, 2, 3, 7, 6);
  // Dxy: top-left, bottom-right, top-right, bottom-left.
  setBox(4, 1, 1, 4, 4);
  setBox(5, 5, 5, 8, 8);
  setBox(6, 5, 1, 8, 4);
  setBox(7, 1, 5, 4, 8);
  const int middleLobe = (scaledEdge(6, side) - scaledEdge(3, side)) * (scaledEdge(7, side) - scaledEdge(2, side));
  const int square = (scaledEdge(4, side) - scaledEdge(1, side)) * (scaledEdge(4, side) - scaledEdge(1, side));
  inverseSecondArea_ = 1.0f / static_cast<float>(middleLobe);
  inverseMixedArea_ = 1.0f / static_cast<float>(square);
}
