// Speed of the report's figure and of the agreement statistics.
//
// figure/LANDMARKSxIMAGES: drawSummaryFigure (PDF, SVG and PNG) for one rater
//   whose landmarks all have IMAGES images, every block judged;
// agreement/RATERSxITEMS: compareRaters-style statistics (Cohen's kappa per
//   pair, Fleiss' kappa, Krippendorff's alpha) over ITEMS items.
//
//   report_bench --benchmark_filter=^figure/

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "report/judgement_summary.h"
#include "report/rater_agreement.h"
#include "report/summary_figure.h"

namespace {

LandmarkJudgements randomLandmark(const std::string& name, size_t imageCount, std::mt19937& random) {
  LandmarkJudgements landmark;
  landmark.name = name;
  for (size_t i = 0; i < imageCount; ++i) landmark.imageNames.push_back("IMG_" + std::to_string(1000 + i));
  std::bernoulli_distribution match(0.5);
  for (auto& answers : landmark.answers) {
    answers = AnswerMatrix(imageCount, std::vector<Answer>(imageCount));
    for (auto& row : *answers)
      for (Answer& answer : row) answer = match(random) ? Answer::match : Answer::mismatch;
  }
  return landmark;
}

void figure(benchmark::State& state, int landmarkCount, int imageCount) {
  std::mt19937 random(1);
  RaterResults rater;
  rater.rater = "bench";
  for (int i = 0; i < landmarkCount; ++i)
    rater.landmarks.push_back(randomLandmark("L" + std::to_string(i), imageCount, random));
  const std::vector<RaterResults> raters = {rater};
  const std::vector<RaterSummary> summaries = {{"bench", summarizeJudgements(rater.landmarks)}};
  const std::vector<AgreementRow> agreement;
  const std::vector<RaterEvidence> evidence;
  SummaryFigureInput input;
  input.title = "bench";
  input.raters = &raters;
  input.summaries = &summaries;
  input.agreement = &agreement;
  input.evidence = &evidence;
  size_t bytes = 0;
  for (auto _ : state) {
    const SummaryFigure drawn = drawSummaryFigure(input);
    bytes = drawn.pdf.size() + drawn.svg.size();
    for (const std::string& png : drawn.pagePngs) bytes += png.size();
    state.counters["pages"] = drawn.pageCount;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void agreementStatistics(benchmark::State& state, int raterCount, int itemCount) {
  std::mt19937 random(2);
  std::bernoulli_distribution match(0.6), missing(0.1);
  RatingTable table(itemCount, std::vector<std::optional<int>>(raterCount));
  for (auto& item : table)
    for (auto& rating : item)
      if (!missing(random)) rating = match(random) ? 1 : 0;
  for (auto _ : state) {
    for (int a = 0; a < raterCount; ++a)
      for (int b = a + 1; b < raterCount; ++b) benchmark::DoNotOptimize(cohensKappa(table, a, b));
    benchmark::DoNotOptimize(fleissKappa(table));
    benchmark::DoNotOptimize(krippendorffsAlpha(table));
  }
}

const bool registered = [] {
  for (const auto& [landmarks, images] : std::vector<std::pair<int, int>>{{6, 2}, {6, 20}, {50, 20}})
    benchmark::RegisterBenchmark(
        ("figure/" + std::to_string(landmarks) + "x" + std::to_string(images)).c_str(),
        [landmarks = landmarks, images = images](benchmark::State& state) {
          figure(state, landmarks, images);
        })
        ->Unit(benchmark::kMillisecond);
  for (const auto& [raters, items] : std::vector<std::pair<int, int>>{{2, 80000}, {5, 80000}})
    benchmark::RegisterBenchmark(
        ("agreement/" + std::to_string(raters) + "x" + std::to_string(items)).c_str(),
        [raters = raters, items = items](benchmark::State& state) {
          agreementStatistics(state, raters, items);
        })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
