#include "views/correspondence_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <opencv2/features2d.hpp>

namespace {

void drawCircleMark(cv::Mat& picture, const cv::Point& centre, const cv::Scalar& colour, int weight) {
  cv::circle(picture, centre, markRadius * weight, colour, markThickness * weight, markLineType, markShift);
}

// The pixels of a mark of weight around the origin, as cv::circle draws them.
// A heavy circle is an outline polygon filled scan line by scan line, some
// 20 times as dear as the plain one; a pair of large photographs has tens
// of thousands. Its pixels depend on the centre only by translation (whole
// pixels, no fractional bits), so they are drawn once and copied.
const std::vector<cv::Point>& markPixels(int weight) {
  thread_local std::map<int, std::vector<cv::Point>> byWeight;
  std::vector<cv::Point>& pixels = byWeight[weight];
  if (pixels.empty()) {
    const int reach = (markRadius + markThickness) * weight + 1;
    cv::Mat canvas = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_8UC1);
    drawCircleMark(canvas, {reach, reach}, cv::Scalar(255), weight);
    cv::findNonZero(canvas, pixels);
    for (cv::Point& pixel : pixels) pixel -= cv::Point(reach, reach);
  }
  return pixels;
}

void drawMark(cv::Mat& picture, const cv::Point2f& centre, const cv::Scalar& colour, int weight) {
  const cv::Point at(centre);
  const int reach = (markRadius + markThickness) * weight + 1;
  // Near the border, and for the odd picture, OpenCV clips as it draws.
  const bool inside = at.x >= reach && at.y >= reach && at.x < picture.cols - reach && at.y < picture.rows - reach;
  if (!inside || (picture.type() != CV_8UC1 && picture.type() != CV_8UC3)) {
    drawCircleMark(picture, at, colour, weight);
    return;
  }
  if (picture.type() == CV_8UC1) {
    const auto grey = cv::saturate_cast<uchar>(colour[0]);
    for (const cv::Point& pixel : markPixels(weight)) picture.at<uchar>(at + pixel) = grey;
  } else {
    const cv::Vec3b bgr(cv::saturate_cast<uchar>(colour[0]), cv::saturate_cast<uchar>(colour[1]),
                        cv::saturate_cast<uchar>(colour[2]));
    for (const cv::Point& pixel : markPixels(weight)) picture.at<cv::Vec3b>(at + pixel) = bgr;
  }
}

// Whether 'd' draws match i: strictly below the threshold; NaN never is.
bool passesFilter(const std::vector<double>& dispgrad, std::size_t i, double threshold) {
  return i < dispgrad.size() && threshold > dispgrad[i];
}

}  // namespace

cv::Mat viewableImage(const cv::Mat& image) {
  if (!image.empty()) return image;
  return cv::Mat(placeholderHeight, placeholderWidth, CV_8UC1, cv::Scalar(placeholderGrey));
}

cv::Scalar markColour(int intensity) {
  const double grey = intensity;
  return cv::Scalar(grey, grey, grey, 0);
}

cv::Mat composePair(const cv::Mat& first, const cv::Mat& second) {
  const cv::Mat left = viewableImage(first);
  const cv::Mat right = viewableImage(second);
  // Cleared so that the strip below the shorter image is black rather than
  // whatever the allocation held.
  cv::Mat correspond = cv::Mat::zeros(std::max(left.rows, right.rows), left.cols + right.cols, CV_8UC1);
  left.copyTo(correspond(cv::Rect(0, 0, left.cols, left.rows)));
  right.copyTo(correspond(cv::Rect(left.cols, 0, right.cols, right.rows)));
  return correspond;
}

void drawCorrespondence(cv::Mat& picture, const Match& match, int xOffset, cv::Scalar colour, int weight) {
  const cv::Point2f p1 = match.pt1;
  const cv::Point2f p2(match.pt2.x + xOffset, match.pt2.y);
  drawMark(picture, p1, colour, weight);
  drawMark(picture, p2, colour, weight);
  cv::line(picture, cv::Point(p1), cv::Point(p2), colour, markThickness * weight, markLineType, markShift);
}

void drawKeypointMarks(const cv::Mat& image, const std::vector<cv::KeyPoint>& keypoints, cv::Mat& marked,
                       int intensity, int weight) {
  marked = viewableImage(image).clone();
  const cv::Scalar colour = markColour(intensity);
  for (const cv::KeyPoint& keypoint : keypoints) drawMark(marked, keypoint.pt, colour, weight);
}

cv::Mat pairPicture(const cv::Mat& first, const cv::Mat& second) { return composePair(first, second); }

cv::Mat keypointsPicture(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                         const std::vector<cv::KeyPoint>& keypoints2, int drawIntensity, int weight) {
  cv::Mat keypointsImg1;
  cv::Mat keypointsImg2;
  drawKeypointMarks(first, keypoints1, keypointsImg1, drawIntensity, weight);
  drawKeypointMarks(second, keypoints2, keypointsImg2, drawIntensity, weight);
  return composePair(keypointsImg1, keypointsImg2);
}

cv::Mat allMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                          int drawIntensity, int weight) {
  cv::Mat correspond = composePair(first, second);
  const int xOffset = viewableImage(first).cols;
  const cv::Scalar colour = markColour(drawIntensity);
  for (const Match& match : matches) drawCorrespondence(correspond, match, xOffset, colour, weight);
  return correspond;
}

cv::Mat filteredMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                               const std::vector<double>& dispgrad, double median, double dispGradFactor,
                               int drawIntensity, int weight) {
  cv::Mat correspond = composePair(first, second);
  const int xOffset = viewableImage(first).cols;
  const cv::Scalar colour = markColour(drawIntensity);
  const double threshold = median * dispGradFactor;
  // The filter gives one value per match; should a caller pass fewer, the
  // matches without a value stay undrawn instead of reading past the end.
  for (size_t i = 0; i < matches.size(); ++i) {
    if (passesFilter(dispgrad, i, threshold)) drawCorrespondence(correspond, matches[i], xOffset, colour, weight);
  }
  return correspond;
}

cv::Mat twoColourMatchesPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                                const std::vector<bool>& blue, int weight) {
  cv::Mat correspond;
  cv::cvtColor(composePair(first, second), correspond, cv::COLOR_GRAY2BGR);
  const int xOffset = viewableImage(first).cols;
  for (const bool drawingBlue : {false, true}) {
    for (size_t i = 0; i < matches.size(); ++i) {
      const bool isBlue = i < blue.size() && blue[i];
      if (isBlue != drawingBlue) continue;
      drawCorrespondence(correspond, matches[i], xOffset, isBlue ? passingMatchColour : rejectedMatchColour, weight);
    }
  }
  return correspond;
}

std::vector<bool> passingFilter(const std::vector<double>& dispgrad, std::size_t count, double median,
                                double dispGradFactor) {
  const double threshold = median * dispGradFactor;
  std::vector<bool> passing(count);
  for (std::size_t i = 0; i < count; ++i) passing[i] = passesFilter(dispgrad, i, threshold);
  return passing;
}

cv::Mat matchesByFilterPicture(const cv::Mat& first, const cv::Mat& second, const std::vector<Match>& matches,
                               const std::vector<double>& dispgrad, double median, double dispGradFactor,
                               int weight) {
  return twoColourMatchesPicture(first, second, matches, passingFilter(dispgrad, matches.size(), median, dispGradFactor),
                                 weight);
}

cv::Mat flannMatchesPicture(const cv::Mat& first, const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& second,
                            const std::vector<cv::KeyPoint>& keypoints2, const std::vector<cv::DMatch>& allMatches) {
  // drawMatches rejects an empty image, hence the placeholders. Its default
  // arguments draw every match and every keypoint (centre only) in random
  // colours into a colour picture that it creates itself.
  cv::Mat correspond;
  cv::drawMatches(viewableImage(first), keypoints1, viewableImage(second), keypoints2, allMatches, correspond);
  return correspond;
}
