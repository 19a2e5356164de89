#pragma once

#include <string>

#include <opencv2/core.hpp>

// How the window writes text into its pictures: the real window uses the
// toolkit's font, tests a font of OpenCV's own.
class Lettering {
 public:
  virtual ~Lettering() = default;

  // The width in pixels that text takes.
  virtual int widthOf(const std::string& text) const = 0;
  // The height of one line, spacing included.
  virtual int lineHeight() const = 0;
  // Writes text into the colour canvas, the top-left corner of its line at
  // origin.
  virtual void write(cv::Mat& canvas, const std::string& text, cv::Point origin, const cv::Scalar& colour) const = 0;
};
