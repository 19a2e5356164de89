#pragma once

#include <opencv2/core.hpp>

// What the window shows of a view's picture: the picture in colour, with a
// seam line over the columns where the second image begins, so that two
// similar images side by side are told apart. The views' own pictures stay
// as they are; only the window's copy carries the seam.

// Okabe and Ito's reddish purple, in BGR: unlike any grey of the photographs
// and the marks, and apart from the colour mode's blue and orange.
inline const cv::Scalar seamColour(167, 121, 204);

// A colour copy of picture with the columns seamColumn - weight / 2 up to
// (excluding) seamColumn - weight / 2 + weight in seamColour. A seam
// column of 0 or beyond the picture draws no seam. The copy is drawn into
// shown when it has the picture's size in colour (a part of the window's
// canvas, say), else into a new matrix.
void copyWithSeam(const cv::Mat& picture, int seamColumn, int weight, cv::Mat& shown);
