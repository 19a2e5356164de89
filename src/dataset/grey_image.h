#pragma once

#include <string>

#include <opencv2/core.hpp>

// The image in path as 8-bit single-channel grey, whatever the file holds;
// an empty matrix when path is not a readable image. Never throws: imread
// reports most unreadable files by an empty result but raises for some (a
// header announcing an absurd size), and both mean the same here. What is
// not a regular file (a named pipe, a device) is not opened at all.
cv::Mat readGreyImage(const std::string& path);
