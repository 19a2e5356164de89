/*
 * Turns the area a view is shown at into a limit on its marks, that limit into a step for
 * everyStep, and the step into the status text. Positions and the image are scaled by the same
 * factor, so marks computed at full size land on the shrunk or enlarged picture.
 */
#include "views/shown_marks.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "views/correspondence_pictures.h"

namespace {

// 8050 as "8,050".
std::string withThousands(std::size_t number) {
  std::string digits = std::to_string(number);
  // Inserting from the right keeps the positions still to come valid; stopping at 0 keeps "805"
  // from becoming ",805".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string ordinal(std::size_t n) {
  // The last two digits decide first, or 111 would end in "st" like 21.
  const std::size_t lastTwo = n % 100;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  return withThousands(n) + suffix;
}

}  // namespace

std::size_t markLimitFor(double shownArea, double pixelsPerMark) {
  // At least 1, since thinningFor divides by the limit.
  return std::max<std::size_t>(1, static_cast<std::size_t>(shownArea / pixelsPerMark));
}

Thinning thinningFor(std::size_t count, std::size_t limit) {
  // Both divisions round up: 8,050 marks with limit 2,500 give step 4, and 2,013 of them are
  // drawn.
  const std::size_t step = count <= limit ? 1 : (count + limit - 1) / limit;
  return {step, (count + step - 1) / step, count};
}

std::string thinningText(const Thinning& thinning, const std::string& marks) {
  if (thinning.step == 1) return "";
  return "showing " + withThousands(thinning.shown) + " of " + withThousands(thinning.count) + " " + marks +
         ", every " + ordinal(thinning.step) + " (a: all)";
}

std::vector<Match> scaledMatches(const std::vector<Match>& matches, double scale) {
  std::vector<Match> scaled = matches;
  for (Match& match : scaled) {
    match.pt1 *= static_cast<float>(scale);
    match.pt2 *= static_cast<float>(scale);
  }
  return scaled;
}

std::vector<cv::KeyPoint> scaledKeypoints(const std::vector<cv::KeyPoint>& keypoints, double scale) {
  std::vector<cv::KeyPoint> scaled = keypoints;
  // The keypoint's size and angle keep their full-picture values.
  for (cv::KeyPoint& keypoint : scaled) keypoint.pt *= static_cast<float>(scale);
  return scaled;
}

cv::Mat scaledImage(const cv::Mat& image, double scale) {
  const cv::Mat viewable = viewableImage(image);
  if (scale == 1) return viewable;
  const cv::Size size(std::max(1, static_cast<int>(std::lround(viewable.cols * scale))),
                      std::max(1, static_cast<int>(std::lround(viewable.rows * scale))));
  cv::Mat scaled;
  cv::resize(viewable, scaled, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_NEAREST);
  return scaled;
}
