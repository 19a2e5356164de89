/*
 * Draws the filtered matches of an image pair over both pictures, coloured by whether they fit the
 * homography. The grey composite becomes BGR first so that it can take colours.
 */
#include "evidence/inlier_picture.h"

#include <opencv2/imgproc.hpp>

#include "views/correspondence_pictures.h"

namespace {

// Okabe and Ito's blue and orange, in BGR.
const cv::Scalar inlierColour(178, 114, 0);
const cv::Scalar outlierColour(0, 159, 230);

}  // namespace

cv::Mat inlierPicture(const cv::Mat& first, const cv::Mat& second, const PairEvidence& evidence) {
  cv::Mat picture;
  cv::cvtColor(composePair(first, second), picture, cv::COLOR_GRAY2BGR);
  const int xOffset = viewableImage(first).cols;
  // Inliers are drawn first, so outliers lie on top where lines cross.
  for (const bool inliers : {true, false}) {
    for (std::size_t i = 0; i < evidence.filtered.size(); ++i) {
      // Needs one homographyInlier entry for each filtered match, in the same order.
      if (evidence.homographyInlier[i] != inliers) continue;
      drawCorrespondence(picture, evidence.filtered[i], xOffset, inliers ? inlierColour : outlierColour);
    }
  }
  return picture;
}
