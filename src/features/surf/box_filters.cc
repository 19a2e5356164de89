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

HessianBoxFilter::HessianBoxFilter(int side, int magnification, const SurfIntegralImage& integral)
    : side_(side * magnification),
      inverseArea_(1.0f / (static_cast<float>(side_) * side_)) {
  CV_Assert(side >= 9 && side % 3 == 0 && (side / 3) % 2 == 1 && magnification >= 1);
  const std::ptrdiff_t stride = integral.stride();
  const int lobe = side / 3;
  const int half = (side - 1) / 2;
  const int lobeHalf = (lobe - 1) / 2;
  // A box over the inclusive offset ranges [x0, x1] x [y0, y1].
  auto setBox = [&](int index, int x0, int x1, int y0, int y1) {
    x0 *= magnification;
    y0 *= magnification;
    x1 = x1 * magnification + magnification - 1;
    y1 = y1 * magnification + magnification - 1;
    corners_[index][0] = y0 * stride + x0;
    corners_[index][1] = y0 * stride + (x1 + 1);
    corners_[index][2] = (y1 + 1) * stride + x0;
    corners_[index][3] = (y1 + 1) * stride + (x1 + 1);
  };
  // Dxx: the whole filter minus three times its middle lobe.
  setBox(0, -half, half, -(lobe - 1), lobe - 1);
  setBox(1, -lobeHalf, lobeHalf, -(lobe - 1), lobe - 1);
  // Dyy: the transpose.
  setBox(2, -(lobe - 1), lobe - 1, -half, half);
  setBox(3, -(lobe - 1), lobe - 1, -lobeHalf, lobeHalf);
  // Dxy: top-left, bottom-right, top-right, bottom-left.
  setBox(4, -lobe, -1, -lobe, -1);
  setBox(5, 1, lobe, 1, lobe);
  setBox(6, 1, lobe, -lobe, -1);
  setBox(7, -lobe, -1, 1, lobe);
}
