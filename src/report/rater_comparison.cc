/*
 * Compares the answers of several raters over the same landmarks, systems and image pairs.
 * checkSameDataSet throws when folders do not line up; the rest relies on their doing so, since an
 * Item carries indices from one folder that answerOf applies to the others. compareRaters turns
 * the items into rating tables, one per landmark, and statistics makes the rows for each system
 * and for all systems together, with a bootstrap over the landmarks. findDisagreements walks the
 * same items, with self pairs added, and keeps those on which raters contradict each other.
 */
#include "report/rater_comparison.h"

#include <algorithm>
#include <map>


namespace {


const LandmarkJudgements* findLandmark(const RaterResults& rater, const std::string& name) {
  for (const LandmarkJudgements& landmark : rater.landmarks)
    if (landmark.name == name) return &landmark;
  return nullptr;
}

std::string describe(const RaterResults& rater) {
  return "rater " + quotedExcerpt(rater.rater) + " (" + rater.folder.string() + ")";
}

// One item of every landmark, system and ordered pair of distinct images, in
// the first rater's order.
struct Item {
  const LandmarkJudgements* landmark;
  int system;
  size_t row;
  size_t column;
};

// Looks the landmark up by name, as folders may list landmarks in different orders, but takes
// system, row and column as they are. These fit only if both folders have the same systems and
// image order. A landmark or block the rater lacks reads as unjudged.
Answer answerOf(const RaterResults& rater, const Item& item) {
  const LandmarkJudgements* landmark = findLandmark(rater, item.landmark->name);
  if (!landmark || !landmark->answers[item.system]) return Answer::unjudged;
  return (*landmark->answers[item.system])[item.row][item.column];
}

// With selfPairs, the pairs of an image with itself too.
std::vector<Item> itemsOf(const std::vector<RaterResults>& raters, bool selfPairs = false) {
  std::vector<Item> items;
  // The landmarks and images every folder knows, in the first folder's order;
  // a landmark that another folder lists with images counts too.
  std::vector<const LandmarkJudgements*> landmarks;
  for (const RaterResults& rater : raters)
    for (const LandmarkJudgements& landmark : rater.landmarks)
      if (!landmark.imageNames.empty() &&
          std::none_of(landmarks.begin(), landmarks.end(),
                       [&](const LandmarkJudgements* known) { return known->name == landmark.name; }))
        landmarks.push_back(&landmark);
  // compareRaters counts on this order, in which a landmark's items stay together. A landmark with
  // 5 images and 4 systems gives 4 * 5 * 4 = 80 items, or 100 with self pairs.
  for (const LandmarkJudgements* landmark : landmarks)
    for (int system = 0; system < static_cast<int>(landmark->systems.size()); ++system)
      for (size_t row = 0; row < landmark->imageNames.size(); ++row)
        for (size_t column = 0; column < landmark->imageNames.size(); ++column)
          if (row != column || selfPairs) items.push_back({landmark, system, row, column});
  return items;
}

// Unjudged becomes a missing rating, not a category of its own, so that it never counts as
// agreement.
std::optional<int> category(Answer answer) {
  if (answer == Answer::unjudged) return std::nullopt;
  return answer == Answer::match ? 1 : 0;
}

// A rating table per landmark, the bootstrap's clusters.
using ClusteredRatings = std::vector<RatingTable>;

// Raters a and b become columns 0 and 1, so that an answer missing from a third rater does not
// drop an item from the pair's statistics.
ClusteredRatings columnsOf(const ClusteredRatings& clusters, size_t a, size_t b) {
  ClusteredRatings pairs;
  for (const RatingTable& cluster : clusters) {
    RatingTable& pair = pairs.emplace_back();
    for (const auto& item : cluster) pair.push_back({item[a], item[b]});
  }
  return pairs;
}

AgreementRow statisticOf(AgreementMeasure measure, const ClusteredRatings& clusters,
                         size_t raterA, size_t raterB, const BootstrapPlan& plan) {
  std::vector<AgreementTally> tallies;
  AgreementTally whole;
  for (const RatingTable& cluster : clusters) {
    // Each landmark is tallied once; a resample then only adds up tallies instead of going through
    // the items again.
    tallies.push_back(tallyAgreement(measure, cluster, raterA, raterB));
    whole.add(tallies.back());
  }
  AgreementRow row;
  row.agreement = agreementOf(measure, whole);
  if (row.agreement.value)
    row.cluster = clusterBootstrap(
        tallies.size(),
        [&](const std::vector<int>& weights) {
          AgreementTally resample;
          for (size_t i = 0; i < weights.size(); ++i)
            if (weights[i] > 0) resample.add(tallies[i], weights[i]);
          return agreementOf(measure, resample).value;
        },
        plan);
  return row;
}

std::vector<AgreementRow> statistics(const ClusteredRatings& clusters, int system, const std::string& systemName,
                                     const std::vector<std::string>& names, const BootstrapPlan& plan) {
  std::vector<AgreementRow> rows;
  const auto add = [&](AgreementMeasure measure, const std::string& name,
                       const ClusteredRatings& ratings, std::vector<std::string> raters,
                       bool pairwise) {
    // Columns 0 and 1 are the pair that columnsOf has picked out; only Cohen's kappa reads them.
    AgreementRow row = statisticOf(measure, ratings, 0, 1, plan);
    row.system = system;
    row.systemName = systemName;
    row.measure = name;
    row.raters = std::move(raters);
    row.pairwise = pairwise;
    rows.push_back(std::move(row));
  };
  // With two raters this row would repeat the percent agreement of their one pair. Three raters
  // get 1 + 3 * 2 + 2 = 9 rows, two get 4.
  if (names.size() > 2)
    add(AgreementMeasure::percentAgreement, "percent agreement", clusters, names, false);
  for (size_t a = 0; a < names.size(); ++a) {
    for (size_t b = a + 1; b < names.size(); ++b) {
      const ClusteredRatings pair = columnsOf(clusters, a, b);
      add(AgreementMeasure::percentAgreement, "percent agreement", pair, {names[a], names[b]},
          true);
      add(AgreementMeasure::cohensKappa, "Cohen's kappa", pair, {names[a], names[b]}, true);
    }
  }
  add(AgreementMeasure::fleissKappa, "Fleiss' kappa", clusters, names, false);
  add(AgreementMeasure::krippendorffsAlpha, "Krippendorff's alpha", clusters, names, false);
  return rows;
}

}  // namespace

void checkSameDataSet(const std::vector<RaterResults>& raters) {
  const RaterResults& first = raters.front();
  for (size_t r = 1; r < raters.size(); ++r) {
    const RaterResults& other = raters[r];
    const std::string differ = describe(first) + " and " + describe(other) +
                               " are not of the same data set: ";
    // Order counts here too, since a system index must mean the same system in both folders.
    if (systemsOf(first.landmarks) != systemsOf(other.landmarks))
      throw ReportError(describe(first) + " and " + describe(other) + " judge other systems");
    // Checked in both directions, so that a landmark missing from either folder is found and
    // findLandmark below cannot return null.
    for (const auto& [one, two] : {std::pair{&first, &other}, std::pair{&other, &first}}) {
      for (const LandmarkJudgements& landmark : one->landmarks)
        if (!findLandmark(*two, landmark.name))
          throw ReportError(differ + "landmark " + quotedExcerpt(landmark.name) + " is in the folder of " +
                            describe(*one) + " only");
    }
    for (const LandmarkJudgements& landmark : first.landmarks) {
      const LandmarkJudgements& counterpart = *findLandmark(other, landmark.name);
      // Without image names on one side there is no order to compare.
      if (landmark.imageNames.empty() || counterpart.imageNames.empty()) continue;
      const std::vector<std::string>& a = landmark.imageNames;
      const std::vector<std::string>& b = counterpart.imageNames;
      const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
      const size_t i = static_cast<size_t>(at - a.begin());
      // mismatch stops at the first difference or at the end of the shorter list; both ends
      // reached means equal lists. With 3 names against the same 3 and a fourth, i is 3 and the
      // message speaks of image 4.
      if (i == a.size() && i == b.size()) continue;
      const std::string where = "landmark " + quotedExcerpt(landmark.name) + ", image " +
                                std::to_string(i + 1) + ": ";
      // Has to come before the last throw, which reads a[i] and b[i] and would go past the end of
      // the shorter list.
      if (i == a.size() || i == b.size())
        throw ReportError(differ + where + "one folder has " + std::to_string(a.size()) +
                          " images, the other " + std::to_string(b.size()));
      throw ReportError(differ + where + quotedExcerpt(a[i]) + " against " + quotedExcerpt(b[i]));
    }
  }
}

std::vector<AgreementRow> compareRaters(const std::vector<RaterResults>& raters,
                                        const BootstrapPlan& plan) {
  std::vector<std::string> names;
  for (const RaterResults& rater : raters) names.push_back(rater.rater);
  // Items come landmark by landmark: a new cluster starts where the
  // landmark changes.
  const std::vector<std::string> systems = systemsOf(raters.front().landmarks);
  std::vector<ClusteredRatings> bySystem(systems.size());
  ClusteredRatings allSystems;
  std::vector<const LandmarkJudgements*> clusterLandmark(systems.size(), nullptr);
  const LandmarkJudgements* allSystemsLandmark = nullptr;
  for (const Item& item : itemsOf(raters)) {
    std::vector<std::optional<int>> ratings;
    for (const RaterResults& rater : raters) ratings.push_back(category(answerOf(rater, item)));
    // Each system starts its own cluster for a landmark, while allSystems has one for all of them:
    // 5 images and 4 systems make 20 items in each system's cluster and 80 in the other.
    if (clusterLandmark[item.system] != item.landmark) {
      bySystem[item.system].emplace_back();
      clusterLandmark[item.system] = item.landmark;
    }
    bySystem[item.system].back().push_back(ratings);
    if (allSystemsLandmark != item.landmark) {
      allSystems.emplace_back();
      allSystemsLandmark = item.landmark;
    }
    allSystems.back().push_back(std::move(ratings));
  }
  std::vector<AgreementRow> rows;
  for (int system = 0; system < static_cast<int>(systems.size()); ++system) {
    std::vector<AgreementRow> systemRows = statistics(bySystem[system], system, systems[system], names, plan);
    rows.insert(rows.end(), systemRows.begin(), systemRows.end());
  }
  std::vector<AgreementRow> overall = statistics(allSystems, -1, "all systems", names, plan);
  rows.insert(rows.end(), overall.begin(), overall.end());
  return rows;
}

std::vector<Disagreement> findDisagreements(const std::vector<RaterResults>& raters) {
  std::vector<Disagreement> disagreements;
  // Self pairs are left out of the statistics, but raters who differ on one are reported here and
  // the entry is marked selfPair.
  for (const Item& item : itemsOf(raters, true)) {
    Disagreement disagreement;
    bool match = false, mismatch = false;
    for (const RaterResults& rater : raters) {
      const Answer answer = answerOf(rater, item);
      match |= answer == Answer::match;
      mismatch |= answer == Answer::mismatch;
      disagreement.answers.push_back(answer);
    }
    // An unjudged answer takes no side: match, unjudged, mismatch is kept, while match, unjudged,
    // match is not.
    if (!match || !mismatch) continue;
    disagreement.landmark = item.landmark->name;
    disagreement.system = item.system;
    disagreement.systemName = item.landmark->systems[item.system];
    disagreement.rowImage = item.landmark->imageNames[item.row];
    disagreement.columnImage = item.landmark->imageNames[item.column];
    disagreement.selfPair = item.row == item.column;
    disagreements.push_back(std::move(disagreement));
  }
  return disagreements;
}
