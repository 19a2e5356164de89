/*
 * Formats the evidence on one image pair as a single line in fuller words, going from keypoints
 * through matches and models to ground truth. Without ground truth evidenceSummary returns early,
 * so the code after that point may rely on it being there.
 */
#include "evidence/evidence_summary.h"

#include <cmath>
#include <sstream>

namespace {

// Prints with a dot as decimal point under any global locale; 1.23 with 1 decimal becomes "1.2".
std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.setf(std::ios::fixed);
  text.precision(decimals);
  text << value;
  return text.str();
}

// Rounds to the nearest whole percent, halves away from zero: 1 of 8 is 12.5 and prints " (13%)".
// A whole of zero yields no text.
std::string percentOf(int part, int whole) {
  return whole == 0 ? "" : " (" + std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + "%)";
}

}  // namespace

std::string evidenceSummary(const PairEvidence& evidence) {
  std::string text = "keypoints " + std::to_string(evidence.rowKeypoints) + " x " +
                     std::to_string(evidence.columnKeypoints) + " | " + std::to_string(evidence.ratioMatches) +
                     " matches, " + std::to_string(evidence.filteredMatches) + " filtered | ";
  if (evidence.homographyInliers) {
    text += "homography " + std::to_string(*evidence.homographyInliers) + " inliers" +
            percentOf(*evidence.homographyInliers, evidence.filteredMatches);
  } else {
    text += "no homography";
  }
  text += evidence.fundamentalInliers ? ", fundamental " + std::to_string(*evidence.fundamentalInliers)
                                      : std::string(", no fundamental matrix");
  text += ", at " + fixed(ransacThresholdPx, 0) + " px | ";
  if (!evidence.groundTruth) return text + "no ground truth";
  const GroundTruthEvidence& truth = *evidence.groundTruth;
  // Counts and radii are paired by index and written out for three entries, so a change in the
  // number of radii has to be made here too.
  text += "ground truth " + std::to_string(truth.correct[0]) + " / " + std::to_string(truth.correct[1]) + " / " +
          std::to_string(truth.correct[2]) + " correct at " + fixed(correctnessRadiiPx[0], 0) + " / " +
          fixed(correctnessRadiiPx[1], 0) + " / " + fixed(correctnessRadiiPx[2], 0) + " px";
  if (truth.cornerErrorPx) text += ", corners " + fixed(*truth.cornerErrorPx, 1) + " px off";
  return text;
}
