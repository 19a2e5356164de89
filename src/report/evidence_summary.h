#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/evidence_reader.h"
#include "results/results_files.h"

// How the operator's verdicts compare with geometric verification and, where
// the data set has it, with ground truth; per feature system, over the
// answered pairs of two distinct images (a self-pair verifies trivially).
//
// A pair counts as geometrically verified when its homography inliers make
// at least minInlierRatio of its filtered matches and number at least
// minInliers (the homography being fitted by RANSAC with the threshold the
// evidence file records).
//
// The matching accuracy of a pair at t px is the share of its filtered
// matches within t px of the ground truth; it is averaged over the pairs
// with ground truth and at least one filtered match.

struct VerificationRule {
  double minInlierRatio = 0.5;  // homography inliers / filtered matches
  long minInliers = 15;         // homography inliers
};

bool isVerified(const EvidenceRow& row, const VerificationRule& rule);

// The pairs of one verdict (match or mismatch).
struct VerdictEvidence {
  long pairs = 0;
  long verified = 0;  // pairs geometrically verified; the rest are not
  // Of the pairs not verified: with no homography (fewer than 4 filtered
  // matches, or no model found), and with the ratio reached but too few
  // inliers; the rest fall short of the ratio.
  long withoutModel = 0;
  long tooFewInliers = 0;
  long groundTruthPairs = 0;  // pairs with ground truth and at least one filtered match
  std::array<std::optional<double>, correctnessRadiiPx.size()> meanAccuracy;  // at correctnessRadiiPx
};

struct SystemEvidence {
  int system = 0;
  std::string systemName;
  VerdictEvidence match;
  VerdictEvidence mismatch;
  std::set<double> ransacThresholdsPx;  // as recorded, normally a single one
};

// The systems in index order (rows index systems).
std::vector<SystemEvidence> summarizeEvidence(const std::vector<EvidenceRow>& rows,
                                              const VerificationRule& rule,
                                              const std::vector<std::string>& systems = builtInSystemNames());
