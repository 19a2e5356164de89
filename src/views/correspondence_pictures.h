#pragma once

// The pictures of the five views of an image pair, built without a window.
//
// A picture puts the first (row) image at column 0 and the second (column)
// image at column w1, the width of the first, both from row 0: a point
// (x, y) of the second image lies at (x + w1, y). Marks are outline circles
// of radius markRadius and 8-connected lines, one pixel wide, in the grey
// level of the intensity passed in (0 black, 255 white). Float points become
// pixels by OpenCV's own rounding to the nearest integer.
//
// Keypoint marks are drawn on each image before composing, so they stop at
// that image's border; correspondence marks are drawn on the composed
// picture and may reach into the other image. Marks far outside a picture
// are clipped by OpenCV.
//
// An empty image (a file that could not be read) is drawn as a plain
// placeholder panel wherever an image is used, so every view still shows
// the pair and the operator can judge it.
//
// The views take a mark weight w: radius and line width grow w times.
// Weight 1, the default, draws exactly the marks described above; the
// window draws a pair it shows smaller at that smaller size instead (see
// views/shown_marks.h), with weight 1.

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "matching/match.h"

constexpr int markRadius = 4;
constexpr int markThickness = 1;  // an outline, not a filled circle
constexpr cv::LineTypes markLineType = cv::LINE_8;
constexpr int markShift = 0;  // no fractional bits in the pixel positions

// The stand-in for an unreadable image: 320 x 240 pixels of mid grey 128,
// plain enough not to be taken for a photograph and sized like a small one.
constexpr int placeholderWidth = 320;
constexpr int placeholderHeight = 240;
constexpr int placeholderGrey = 128;

// image itself, or the placeholder panel when image is empty.
cv::Mat viewableImage(const cv::Mat& image);

// (d, d, d, 0) for grey level d: on a grey picture only d takes effect.
cv::Scalar markColour(int intensity);

// The colours of the colour mode's 'f' view, told apart with any of the
// common colour-vision deficiencies (Okabe and Ito's palette), in BGR.
inline const cv::Scalar passingMatchColour(178, 114, 0);   // blue
inline const cv::Scalar rejectedMatchColour(0, 159, 230);  // orange

// A new grey picture, max(h1, h2) rows by w1 + w2 columns, with both images
// copied in. The strip below the shorter image is black.
cv::Mat composePair(const cv::Mat& first, const cv::Mat& second);

// Circles at both ends of match and the line between them, the second point
// moved right by xOffset.
void drawCorrespondence(cv::Mat& picture, const Match& match, int xOffset, cv::Scalar colour, int weight = 1);

// marked becomes a copy of image, with its own pixels, and a circle on the
// position of every keypoint.
void drawKeypointMarks(const cv::Mat& image, const std::vector<cv::KeyPoint>& keypoints, cv::Mat& marked,
                       int intensity, int weight = 1);

// 'c': the two images, nothing drawn.
cv::Mat pairPicture(const cv::Mat& first, const cv::Mat& second);

// 'k': every keypoint of both images marked.
cv::Mat keypointsPicture(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                         const std::vector<cv::KeyPoint>& keypoints2, int drawIntensity, int weight = 1);

// 'f': every match drawn as a correspondence.
cv::Mat allMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                          int drawIntensity, int weight = 1);

// 'd': only the matches with median * dispGradFactor > dispgrad[i]. The test
// is strict, and a NaN on either side draws nothing. A match without a
// dispgrad value (dispgrad shorter than matches) is not drawn.
cv::Mat filteredMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                               const std::vector<double>& dispgrad, double median, double dispGradFactor,
                               int drawIntensity, int weight = 1);

// A colour picture of the grey pair with every match drawn, those with
// blue[i] set in passingMatchColour, the others in rejectedMatchColour;
// the orange first, so that where the two cross the blue stay on top.
cv::Mat twoColourMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                                const std::vector<bool>& blue, int weight = 1);

// For each of count matches, whether 'd' draws it (see
// filteredMatchesPicture).
std::vector<bool> passingFilter(const std::vector<double>& dispgrad, std::size_t count, double median,
                                double dispGradFactor);

// 'f' in the colour mode: a colour picture of the grey pair with every
// match drawn, those that 'd' draws in passingMatchColour, the others
// (a match without a dispgrad value among them) in rejectedMatchColour.
cv::Mat matchesByFilterPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                               const std::vector<double>& dispgrad, double median, double dispGradFactor,
                               int weight = 1);

// 'm': OpenCV's drawMatches with all its defaults, a 3-channel picture with
// a random colour per match and per keypoint. allMatches indexes keypoints1
// (query) and keypoints2 (train); with no matches only the keypoints show.
cv::Mat flannMatchesPicture(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                            const std::vector<cv::KeyPoint>& keypoints2, const std::vector<cv::DMatch>& allMatches);
