#include "report/rater_agreement.h"

#include <algorithm>
#include <map>

namespace {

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

std::optional<double> chanceCorrected(double observed, double expected) {
  if (expected >= 1) return std::nullopt;
  return (observed - expected) / (1 - expected);
}

}  // namespace

Agreement percentAgreement(const RatingTable& ratings) {
  Agreement agreement;
  long agreeing = 0;
  for (const auto& item : ratings) {
    if (item.empty() || !ratedByAll(item)) continue;
    ++agreement.items;
    agreeing += categoryCounts(item).size() == 1;
  }
  if (agreement.items > 0) agreement.value = static_cast<double>(agreeing) / agreement.items;
  return agreement;
}

Agreement cohensKappa(const RatingTable& ratings, size_t raterA, size_t raterB) {
  Agreement agreement;
  long agreeing = 0;
  std::map<int, long> countsA, countsB;
  for (const auto& item : ratings) {
    const std::optional<int>& a = item[raterA];
    const std::optional<int>& b = item[raterB];
    if (!a || !b) continue;
    ++agreement.items;
    agreeing += *a == *b;
    ++countsA[*a];
    ++countsB[*b];
  }
  if (agreement.items == 0) return agreement;
  const double n = static_cast<double>(agreement.items);
  double expected = 0;
  for (const auto& [category, count] : countsA) {
    const auto other = countsB.find(category);
    if (other != countsB.end()) expected += (count / n) * (other->second / n);
  }
  agreement.value = chanceCorrected(agreeing / n, expected);
  return agreement;
}

Agreement fleissKappa(const RatingTable& ratings) {
  Agreement agreement;
  double pairShareSum = 0;
  std::map<int, long> totals;
  long ratingCount = 0;
  for (const auto& item : ratings) {
    const double m = static_cast<double>(item.size());
    if (item.size() < 2 || !ratedByAll(item)) continue;
    ++agreement.items;
    double squares = 0;
    for (const auto& [category, count] : categoryCounts(item)) {
      squares += static_cast<double>(count) * count;
      totals[category] += count;
    }
    pairShareSum += (squares - m) / (m * (m - 1));
    ratingCount += static_cast<long>(item.size());
  }
  if (agreement.items == 0) return agreement;
  double expected = 0;
  for (const auto& [category, count] : totals) {
    const double share = static_cast<double>(count) / ratingCount;
    expected += share * share;
  }
  agreement.value = chanceCorrected(pairShareSum / agreement.items, expected);
  return agreement;
}

Agreement krippendorffsAlpha(const RatingTable& ratings) {
  Agreement agreement;
  // Nominal data: only the diagonal of the coincidence matrix (agreeing
  // pairs) and its margins are needed.
  std::map<int, double> margins;
  double agreeingCoincidences = 0;
  for (const auto& item : ratings) {
    const std::map<int, long> counts = categoryCounts(item);
    long m = 0;
    for (const auto& [category, count] : counts) m += count;
    if (m < 2) continue;
    ++agreement.items;
    for (const auto& [category, count] : counts) {
      margins[category] += count;
      agreeingCoincidences += static_cast<double>(count) * (count - 1) / (m - 1);
    }
  }
  double n = 0, squaredMargins = 0;
  for (const auto& [category, margin] : margins) {
    n += margin;
    squaredMargins += margin * margin;
  }
  const double expectedDisagreement = n * n - squaredMargins;
  if (agreement.items == 0 || expectedDisagreement <= 0) return agreement;
  agreement.value = 1 - (n - 1) * (n - agreeingCoincidences) / expectedDisagreement;
  return agreement;
}
