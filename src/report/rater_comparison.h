#pragma once

#include <string>
#include <vector>

#include "report/cluster_bootstrap.h"
#include "report/rater_agreement.h"
#include "report/rater_results.h"

// Compares the verdicts of several raters on one data set. The items are the
// ordered pairs of two distinct images of every landmark (an image against
// itself is a match for anyone), per feature system; a rater who has not
// judged an item leaves it empty.

// Throws ReportError with the first difference when the folders do not hold
// the same data set judged by the same systems: the same landmarks with the
// same images in the same order. Landmarks of which a folder knows no images yet are not compared.
void checkSameDataSet(const std::vector<RaterResults>& raters);

// A line of agreement.csv: one statistic over one system's items or over
// all systems' items together.
struct AgreementRow {
  int system = -1;                   // system index; -1 for all systems
  std::string systemName;            // "all systems" for -1
  std::string measure;               // "percent agreement", "Cohen's kappa", ...
  std::vector<std::string> raters;   // the two raters of a pair, or every rater
  Agreement agreement;
  bool pairwise = false;             // a statistic of the pair in raters
  // Cluster bootstrap 95% interval: landmarks resampled with all their
  // items, since one landmark's pairs share photographs (cluster_bootstrap.h).
  std::optional<ShareInterval> cluster;
};

// Per system and over all systems: percent agreement of all raters (left
// out for two, where it is the pair's), Cohen's kappa and percent agreement
// for each pair of raters, Fleiss' kappa over the
// items every rater judged, and Krippendorff's alpha over the items at least
// two raters judged.
std::vector<AgreementRow> compareRaters(const std::vector<RaterResults>& raters,
                                        const BootstrapPlan& plan = defaultBootstrap);

// An ordered pair on which two raters gave different answers. Pairs of an
// image with itself are no items of the statistics, but a rater who judged
// one a mismatch differs from the others all the same: they are listed too,
// marked.
struct Disagreement {
  std::string landmark;
  int system = 0;
  std::string systemName;
  std::string rowImage;
  std::string columnImage;
  bool selfPair = false;
  std::vector<Answer> answers;  // by rater, in the raters' order
};

std::vector<Disagreement> findDisagreements(const std::vector<RaterResults>& raters);
