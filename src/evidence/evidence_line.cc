/*
 * Formats the evidence on one image pair as a single line of text, with the model and ground-truth
 * figures before the match and keypoint counts. evidenceLine appends the parts in reading order,
 * and each optional figure that is absent leaves its own wording or nothing.
 */
#include "evidence/evidence_line.h"

#include <cmath>
#include <sstream>

namespace {

// The classic locale keeps the decimal point a dot and the digits ungrouped, whatever global
// locale is set.
std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << value;
  return text.str();
}

// The factor 100.0 makes the division one of doubles: 90 of 97 is 92.78, rounded to " (93%)". A
// whole of zero gives no text instead of a division by zero.
std::string percentOf(int part, int whole) {
  return whole == 0 ? "" : " (" + std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + "%)";
}

std::string joined(const std::array<double, correctnessRadiiPx.size()>& values, int decimals) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : "/") + fixed(value, decimals);
  return text;
}

}  // namespace

std::string evidenceLine(const PairEvidence& evidence) {
  std::string text = evidence.homographyInliers
                         ? "H inliers " + std::to_string(*evidence.homographyInliers) + "/" +
                               std::to_string(evidence.filteredMatches) +
                               percentOf(*evidence.homographyInliers, evidence.filteredMatches)
                         : std::string("no H");
  text += evidence.fundamentalInliers ? ", F " + std::to_string(*evidence.fundamentalInliers) : std::string(", no F");
  text += ", " + fixed(ransacThresholdPx, 0) + " px | ";
  if (evidence.groundTruth) {
    const GroundTruthEvidence& truth = *evidence.groundTruth;
    std::array<double, correctnessRadiiPx.size()> correct{};
    // Copied into doubles so that joined can print the counts and the radii alike, both with 0
    // decimals.
    for (std::size_t i = 0; i < correct.size(); ++i) correct[i] = truth.correct[i];
    text += "GT correct " + joined(correct, 0) + " at " + joined(correctnessRadiiPx, 0) + " px";
    if (truth.cornerErrorPx) text += ", corner error " + fixed(*truth.cornerErrorPx, 1) + " px";
  } else {
    text += "no GT";
  }
  return text + " | filtered " + std::to_string(evidence.filteredMatches) + " of " +
         std::to_string(evidence.ratioMatches) + " matches | keypoints " + std::to_string(evidence.rowKeypoints) +
         " x " + std::to_string(evidence.columnKeypoints);
}
