/*
 * Reduces one pair's ratio-test matches to counts, fitted models and distances from the ground
 * truth. computePairEvidence filters the matches first, and everything after works on that subset:
 * two parallel point lists feed both fits, and the per-match flags keep its order. Both fits go
 * through fitModel, whose empty result leaves the matching fields at their defaults. The
 * ground-truth comparison comes last, because it reads the filtered matches and the fitted
 * homography from the evidence built so far.
 */
#include "evidence/pair_evidence.h"

#include <opencv2/calib3d.hpp>

#include "matching/filtered_matches.h"

namespace {

struct Fit {
  cv::Mat model;
  std::vector<unsigned char> inliers;  // one per point, 1 for an inlier
};

// An OpenCV error on degenerate points (all on one line, say) means no
// model, not the end of the session.
template <typename Estimate>
std::optional<Fit> fitModel(std::size_t pointCount, int sampleSize, Estimate estimate) {
  // Too few points are turned away before OpenCV is called: 3 matches give no homography, 7 no
  // fundamental matrix.
  if (pointCount < static_cast<std::size_t>(sampleSize)) return std::nullopt;
  Fit fit;
  try {
    fit.model = estimate(fit.inliers);
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
  // An estimator can also find nothing without throwing and return an empty matrix. The size check
  // ensures one flag per point, which computePairEvidence relies on when it copies the flags by
  // position.
  if (fit.model.empty() || fit.inliers.size() != pointCount) return std::nullopt;
  return fit;
}

int inlierCount(const Fit& fit) {
  int count = 0;
  for (const unsigned char inlier : fit.inliers) count += inlier != 0;
  return count;
}

GroundTruthEvidence compareWithGroundTruth(const PairEvidence& evidence, const cv::Matx33d& groundTruth,
                                           cv::Size rowImageSize) {
  GroundTruthEvidence result;
  for (const Match& match : evidence.filtered) {
    const double distance = cv::norm(mapPoint(groundTruth, match.pt1) - cv::Point2d(match.pt2));
    for (std::size_t radius = 0; radius < correctnessRadiiPx.size(); ++radius) {
      // The counts are cumulative: a match 2 px off would add to a radius of 3 and not to a radius
      // of 1.
      result.correct[radius] += distance <= correctnessRadiiPx[radius];
    }
  }
  if (evidence.homography) {
    const double right = rowImageSize.width - 1;
    const double bottom = rowImageSize.height - 1;
    const cv::Point2d corners[] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
    double total = 0;
    for (const cv::Point2d& corner : corners) {
      total += cv::norm(mapPoint(*evidence.homography, corner) - mapPoint(groundTruth, corner));
    }
    result.cornerErrorPx = total / std::size(corners);
  }
  return result;
}

}  // namespace

cv::Point2d mapPoint(const cv::Matx33d& homography, const cv::Point2d& point) {
  const cv::Vec3d mapped = homography * cv::Vec3d(point.x, point.y, 1);
  // Dividing by the third coordinate brings the homogeneous result back to pixels: (4, 6, 2)
  // becomes (2, 3).
  return {mapped[0] / mapped[2], mapped[1] / mapped[2]};
}

PairEvidence computePairEvidence(const MatchedPair& pair, const std::optional<cv::Matx33d>& groundTruth) {
  PairEvidence evidence;
  evidence.rowKeypoints = static_cast<int>(pair.rowKeypoints);
  evidence.columnKeypoints = static_cast<int>(pair.columnKeypoints);
  evidence.ratioMatches = static_cast<int>(pair.matches.size());

  std::vector<cv::Point2f> rowPoints;
  std::vector<cv::Point2f> columnPoints;
  for (const std::size_t i : filteredMatchPositions(pair.matches.size(), pair.dispgrad, pair.median,
                                                    pair.dispGradFactor)) {
    evidence.filtered.push_back(pair.matches[i]);
    rowPoints.push_back(pair.matches[i].pt1);
    columnPoints.push_back(pair.matches[i].pt2);
  }
  evidence.filteredMatches = static_cast<int>(evidence.filtered.size());
  // Sized up front so that it stays parallel to filtered even when no homography is found.
  evidence.homographyInlier.assign(evidence.filtered.size(), false);

  const std::optional<Fit> homography =
      fitModel(rowPoints.size(), homographySampleSize, [&](std::vector<unsigned char>& inliers) {
        return cv::findHomography(rowPoints, columnPoints, cv::USAC_MAGSAC, ransacThresholdPx, inliers,
                                  ransacIterations, ransacConfidence);
      });
  if (homography) {
    evidence.homography = cv::Matx33d(homography->model);
    evidence.homographyInliers = inlierCount(*homography);
    for (std::size_t i = 0; i < homography->inliers.size(); ++i) {
      evidence.homographyInlier[i] = homography->inliers[i] != 0;
    }
  }
  const std::optional<Fit> fundamental =
      fitModel(rowPoints.size(), fundamentalSampleSize, [&](std::vector<unsigned char>& inliers) {
        // The confidence comes before the iteration limit here, the reverse of findHomography's
        // order.
        return cv::findFundamentalMat(rowPoints, columnPoints, cv::USAC_MAGSAC, ransacThresholdPx,
                                      ransacConfidence, ransacIterations, inliers);
      });
  if (fundamental) evidence.fundamentalInliers = inlierCount(*fundamental);

  if (groundTruth) evidence.groundTruth = compareWithGroundTruth(evidence, *groundTruth, pair.rowImageSize);
  return evidence;
}
