/*
 * Computes agreement statistics in two steps: tallyAgreement reduces a rating table to sums, and
 * agreementOf turns sums into a value. Keeping them apart lets a caller add up the tallies of
 * several item sets, with weights, before the second step. Both steps must be given the same
 * measure, because the fields of AgreementTally mean different things for different measures; the
 * four short functions at the end see to that for a single table.
 */
#include "report/rater_agreement.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Also true for an item without ratings, which is why the callers check the size themselves.
bool ratedByAll(const std::vector<std::optional<int>>& item) {
  return std::all_of(item.begin(), item.end(), [](const auto& rating) { return rating.has_value(); });
}

// Category to how often it occurs among the item's ratings.
std::map<int, long> categoryCounts(const std::vector<std::optional<int>>& item) {
  std::map<int, long> counts;
  for (const std::optional<int>& rating : item)
    if (rating) ++counts[*rating];
  return counts;
}

// With expected at 1 the denominator would be 0, so the result is empty. An observed 0.8 against
// an expected 0.5 gives 0.3 / 0.5 = 0.6.
std::optional<double> chanceCorrected(double observed, double expected) {
  if (expected >= 1) return std::nullopt;
  return (observed - expected) / (1 - expected);
}

}  // namespace

void AgreementTally::add(const AgreementTally& other, double weight) {
  items += weight * other.items;
  observed += weight * other.observed;
  for (const auto& [category, count] : other.categories) categories[category] += weight * count;
  for (const auto& [category, count] : other.secondCategories)
    secondCategories[category] += weight * count;
}

AgreementTally tallyAgreement(AgreementMeasure measure, const RatingTable& ratings, size_t raterA,
                              size_t raterB) {
  AgreementTally tally;
  for (const auto& item : ratings) {
    switch (measure) {
      case AgreementMeasure::percentAgreement:
        if (item.empty() || !ratedByAll(item)) break;
        ++tally.items;
        tally.observed += categoryCounts(item).size() == 1;
        break;
      case AgreementMeasure::cohensKappa: {
        const std::optional<int>& a = item[raterA];
        const std::optional<int>& b = item[raterB];
        if (!a || !b) break;
        ++tally.items;
        tally.observed += *a == *b;
        ++tally.categories[*a];
        ++tally.secondCategories[*b];
        break;
      }
      case AgreementMeasure::fleissKappa: {
        const double m = static_cast<double>(item.size());
        if (item.size() < 2 || !ratedByAll(item)) break;
        ++tally.items;
        // Ratings 1, 1, 0 give squares 4 + 1 = 5 and add (5 - 3) / (3 * 2) = 1/3: one of the three
        // rater pairs agrees.
        double squares = 0;
        for (const auto& [category, count] : categoryCounts(item)) {
          squares += static_cast<double>(count) * count;
          tally.categories[category] += count;
        }
        tally.observed += (squares - m) / (m * (m - 1));
        break;
      }
      case AgreementMeasure::krippendorffsAlpha: {
        // Nominal data: only the diagonal of the coincidence matrix
        // (agreeing pairs) and its margins are needed.
        const std::map<int, long> counts = categoryCounts(item);
        long m = 0;
        for (const auto& [category, count] : counts) m += count;
        // A single rating has nothing to be paired with, and m - 1 would be 0 below.
        if (m < 2) break;
        ++tally.items;
        for (const auto& [category, count] : counts) {
          tally.categories[category] += count;
          // Ratings 1, 1, 0 add 2 * 1 / 2 = 1 for category 1 and nothing for category 0.
          tally.observed += static_cast<double>(count) * (count - 1) / (m - 1);
        }
        break;
      }
    }
  }
  return tally;
}

Agreement agreementOf(AgreementMeasure measure, const AgreementTally& tally) {
  Agreement agreement;
  agreement.items = std::lround(tally.items);
  // Nothing counted leaves value empty and keeps the divisions by n from dividing by 0.
  if (tally.items <= 0) return agreement;
  const double n = tally.items;
  switch (measure) {
    case AgreementMeasure::percentAgreement:
      agreement.value = tally.observed / n;
      break;
    case AgreementMeasure::cohensKappa: {
      double expected = 0;
      for (const auto& [category, count] : tally.categories) {
        // A category that only one of the raters used has a chance agreement of 0, so it can be
        // left out.
        const auto other = tally.secondCategories.find(category);
        if (other != tally.secondCategories.end()) expected += (count / n) * (other->second / n);
      }
      agreement.value = chanceCorrected(tally.observed / n, expected);
      break;
    }
    case AgreementMeasure::fleissKappa: {
      double ratings = 0, expected = 0;
      for (const auto& [category, count] : tally.categories) ratings += count;
      for (const auto& [category, count] : tally.categories)
        expected += (count / ratings) * (count / ratings);
      agreement.value = chanceCorrected(tally.observed / n, expected);
      break;
    }
    case AgreementMeasure::krippendorffsAlpha: {
      double pairable = 0, squaredMargins = 0;
      for (const auto& [category, margin] : tally.categories) {
        pairable += margin;
        squaredMargins += margin * margin;
      }
      const double expectedDisagreement = pairable * pairable - squaredMargins;
      // It is 0 when all ratings fall in one category. For two raters with items 1 1, 0 0 and 1 0,
      // pairable is 6, observed 4 and the margins 3 and 3, so alpha is 1 - 5 * 2 / 18, about 0.44.
      if (expectedDisagreement <= 0) break;
      agreement.value =
          1 - (pairable - 1) * (pairable - tally.observed) / expectedDisagreement;
      break;
    }
  }
  return agreement;
}

Agreement percentAgreement(const RatingTable& ratings) {
  const auto measure = AgreementMeasure::percentAgreement;
  return agreementOf(measure, tallyAgreement(measure, ratings));
}

Agreement cohensKappa(const RatingTable& ratings, size_t raterA, size_t raterB) {
  const auto measure = AgreementMeasure::cohensKappa;
  return agreementOf(measure, tallyAgreement(measure, ratings, raterA, raterB));
}

Agreement fleissKappa(const RatingTable& ratings) {
  const auto measure = AgreementMeasure::fleissKappa;
  return agreementOf(measure, tallyAgreement(measure, ratings));
}

Agreement krippendorffsAlpha(const RatingTable& ratings) {
  const auto measure = AgreementMeasure::krippendorffsAlpha;
  return agreementOf(measure, tallyAgreement(measure, ratings));
}
