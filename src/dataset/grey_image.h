#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

// Images above this many pixels are not decoded unless a user asks for it:
// 250 megapixels is beyond every camera sold today, and far below what a
// decompression bomb announces.
constexpr std::uint64_t defaultMaxImagePixels = 250'000'000;
constexpr double pixelsPerMegapixel = 1e6;

// The largest image, in pixels, that readGreyImage decodes, for every read
// of the process from now on; call it before the first read.
void limitImagePixels(std::uint64_t maxPixels);

// The image in path as 8-bit single-channel grey, whatever the file holds;
// an empty matrix when path is not a readable image, and then, when refusal
// is given, a short reason that names no path ("not a readable image", or
// the size of an image above the pixel limit). Never throws: imread reports
// most unreadable files by an empty result but raises for some, and both
// mean the same here. What is not a regular file (a named pipe, a device) is
// not opened at all.
cv::Mat readGreyImage(const std::string& path, std::string* refusal = nullptr);
