#pragma once

#include <map>
#include <optional>
#include <vector>

// Agreement between raters who sorted the same items into nominal
// categories. ratings[item][rater] is the category a rater gave the item,
// or empty when that rater did not rate it. Each statistic is empty when it
// is undefined: no item to count, or a single category used by everyone, so
// that agreement expected by chance is already perfect.
//
// - Percent agreement: the share of the items rated by every rater on which
//   all of them gave the same category.
// - Cohen's kappa (Cohen 1960), for raters a and b over the items both
//   rated: (po - pe) / (1 - pe), po the share on which they agree, pe the
//   agreement expected from each rater's own category shares.
// - Fleiss' kappa (Fleiss 1971) over the items rated by every rater (at
//   least two): (P - Pe) / (1 - Pe), P the mean share of agreeing rater
//   pairs per item, Pe the sum of squared category shares.
// - Krippendorff's alpha for nominal data (Krippendorff 2004, ch. 11; "Computing
//   Krippendorff's alpha-reliability", 2011): 1 - Do / De from the
//   coincidence matrix of the items rated by at least two raters, so that
//   raters may have rated different subsets.
using RatingTable = std::vector<std::vector<std::optional<int>>>;

struct Agreement {
  long items = 0;                // items the statistic counted
  std::optional<double> value;  // empty when undefined
};

enum class AgreementMeasure { percentAgreement, cohensKappa, fleissKappa, krippendorffsAlpha };

// The sums over a set of items from which a statistic follows; the tally of
// a union of item sets is the sum of their tallies, so that a resample of
// landmarks is the weighted sum of their tallies.
struct AgreementTally {
  double items = 0;
  // Agreeing items (percent agreement, Cohen), the sum of each item's share
  // of agreeing rater pairs (Fleiss), or the agreeing coincidences (alpha).
  double observed = 0;
  std::map<int, double> categories;        // ratings per category (rater a's for Cohen)
  std::map<int, double> secondCategories;  // rater b's, Cohen's only

  void add(const AgreementTally& other, double weight = 1);
};

// raterA and raterB matter to Cohen's kappa only.
AgreementTally tallyAgreement(AgreementMeasure measure, const RatingTable& ratings,
                              size_t raterA = 0, size_t raterB = 1);
Agreement agreementOf(AgreementMeasure measure, const AgreementTally& tally);

Agreement percentAgreement(const RatingTable& ratings);
Agreement cohensKappa(const RatingTable& ratings, size_t raterA, size_t raterB);
Agreement fleissKappa(const RatingTable& ratings);
Agreement krippendorffsAlpha(const RatingTable& ratings);
