// Speed of the report: its parts and the whole.
//
// pages/LANDMARKSxIMAGES: drawSummaryFigure (PDF, SVG and a PNG per page)
//   for one rater whose landmarks all have IMAGES images, every block judged;
// paper/LANDMARKS: drawPaperFigure for three raters;
// agreement/RATERSxLANDMARKSxIMAGES: compareRaters, every statistic with its
//   cluster bootstrap over the landmarks;
// report/RATERSxLANDMARKSxIMAGES: everything matchjudge-report computes
//   from results in memory: summaries, agreement, disagreements, pages,
//   paper figure and tables (reading and writing the files left out).
//
//   report_bench --benchmark_filter=^report/
//
// Peak memory of a real run: /usr/bin/time -v build/matchjudge-report ...

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "report/judgement_summary.h"
#include "report/paper_figure.h"
#include "report/rater_comparison.h"
#include "report/report_writer.h"
#include "report/summary_figure.h"

namespace {

// Landmarks whose blocks are all judged, each landmark with its own share
// of matches, each rater flipping a tenth of a common answer.
std::vector<RaterResults> randomRaters(int raterCount, int landmarkCount, int imageCount) {
  // The fixed seed makes every call with the same counts return the same raters, so repeated runs
  // of one benchmark time the same work.
  std::mt19937 random(1);
  std::uniform_real_distribution<double> share(0, 1);
  std::bernoulli_distribution flip(0.1);
  std::vector<RaterResults> raters(raterCount);
  for (int r = 0; r < raterCount; ++r) raters[r].rater = "rater " + std::to_string(r + 1);
  for (int l = 0; l < landmarkCount; ++l) {
    // The common answer is built once per landmark; each rater then gets a copy of it to flip.
    LandmarkJudgements landmark;
    landmark.name = "Landmark " + std::to_string(l);
    for (int i = 0; i < imageCount; ++i)
      landmark.imageNames.push_back("IMG_" + std::to_string(1000 + i));
    // One share is drawn per landmark: with 0.3, about 30% of its answers are matches before the
    // raters' flips.
    std::bernoulli_distribution match(share(random));
    for (auto& answers : landmark.answers) {
      // Each entry gets a full square matrix, diagonal included, before it is dereferenced below:
      // 20 images make 400 answers.
      answers = AnswerMatrix(imageCount, std::vector<Answer>(imageCount));
      for (auto& row : *answers)
        for (Answer& answer : row) answer = match(random) ? Answer::match : Answer::mismatch;
    }
    for (RaterResults& rater : raters) {
      // The copy keeps one rater's flips out of the next one's answers. With a tenth flipped
      // independently, two raters agree on an answer with probability 0.9 * 0.9 + 0.1 * 0.1 =
      // 0.82.
      LandmarkJudgements own = landmark;
      for (auto& answers : own.answers)
        for (auto& row : *answers)
          for (Answer& answer : row)
            if (flip(random)) answer = answer == Answer::match ? Answer::mismatch : Answer::match;
      // Every rater gets the landmarks in the same order, so one index means the same landmark for
      // all of them.
      rater.landmarks.push_back(std::move(own));
    }
  }
  return raters;
}

// Keeps the order of raters, so summaries[i] belongs to raters[i].
std::vector<RaterSummary> summariesOf(const std::vector<RaterResults>& raters) {
  std::vector<RaterSummary> summaries;
  for (const RaterResults& rater : raters)
    summaries.push_back({rater.rater, summarizeJudgements(rater.landmarks)});
  return summaries;
}

size_t bytesOf(const SummaryFigure& figure) {
  size_t bytes = figure.pdf.size() + figure.svg.size();
  for (const std::string& png : figure.pagePngs) bytes += png.size();
  return bytes;
}

// Raters and summaries are prepared before the loop, so the drawing is timed without them.
void pages(benchmark::State& state, int landmarkCount, int imageCount) {
  const std::vector<RaterResults> raters = randomRaters(1, landmarkCount, imageCount);
  const std::vector<RaterSummary> summaries = summariesOf(raters);
  // These stay empty, so the pages are drawn without agreement rows or evidence. The input holds
  // pointers to these locals, which therefore have to live as long as the loop.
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
    bytes = bytesOf(drawn);
    // The figure dies with its iteration, so its page count is stored here; each iteration
    // overwrites the last one's.
    state.counters["pages"] = drawn.pageCount;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The summaries, of 4 images per landmark, are made outside the timed loop; DoNotOptimize keeps
// the compiler from dropping a figure nobody reads.
void paper(benchmark::State& state, int landmarkCount) {
  const std::vector<RaterSummary> summaries = summariesOf(randomRaters(3, landmarkCount, 4));
  for (auto _ : state) benchmark::DoNotOptimize(drawPaperFigure(summaries));
}

void agreement(benchmark::State& state, int raterCount, int landmarkCount, int imageCount) {
  const std::vector<RaterResults> raters = randomRaters(raterCount, landmarkCount, imageCount);
  for (auto _ : state) benchmark::DoNotOptimize(compareRaters(raters));
}

// Unlike in pages, the summaries and the agreement are computed inside the loop and count towards
// the time; only the raters and their names are made beforehand.
void wholeReport(benchmark::State& state, int raterCount, int landmarkCount, int imageCount) {
  const std::vector<RaterResults> raters = randomRaters(raterCount, landmarkCount, imageCount);
  std::vector<std::string> names;
  for (const RaterResults& rater : raters) names.push_back(rater.rater);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<RaterSummary> summaries = summariesOf(raters);
    const std::vector<AgreementRow> rows = compareRaters(raters);
    const std::vector<RaterEvidence> evidence;
    SummaryFigureInput input;
    input.title = "bench";
    input.raters = &raters;
    input.summaries = &summaries;
    input.agreement = &rows;
    input.evidence = &evidence;
    const SummaryFigure drawn = drawSummaryFigure(input);
    const PaperFigure figure = drawPaperFigure(summaries);
    // The tables are built inside this sum, which is what puts them, and the search for
    // disagreements, into the measured time.
    bytes = bytesOf(drawn) + figure.pdf.size() + figure.svg.size() + figure.png.size() +
            judgementsCsv(raters).size() + summaryCsv(summaries).size() +
            agreementCsv(rows).size() + disagreementsCsv(names, findDisagreements(raters)).size();
    state.counters["pages"] = drawn.pageCount;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Joins the numbers with "x" for a benchmark's name: {6, 20} gives "6x20", and {6} gives "6".
std::string sizes(std::initializer_list<int> numbers) {
  std::string text;
  for (int number : numbers) text += (text.empty() ? "" : "x") + std::to_string(number);
  return text;
}

// Initializing this constant runs the registrations before main starts, so the benchmarks exist
// when the command line's filter is applied.
const bool registered = [] {
  for (const auto& [landmarks, images] :
       std::vector<std::pair<int, int>>{{6, 2}, {6, 20}, {50, 20}})
    benchmark::RegisterBenchmark(("pages/" + sizes({landmarks, images})).c_str(),
                                 [landmarks = landmarks, images = images](benchmark::State& state) {
                                   // The lambda runs long after the loop has ended, so it holds
                                   // copies of both numbers instead of references to the list's
                                   // elements.
                                   pages(state, landmarks, images);
                                 })
        ->Unit(benchmark::kMillisecond);
  for (int landmarks : {6, 50})
    benchmark::RegisterBenchmark(("paper/" + sizes({landmarks})).c_str(),
                                 [landmarks](benchmark::State& state) { paper(state, landmarks); })
        ->Unit(benchmark::kMillisecond);
  // Only the number of raters varies here, so the two times show what more raters cost at 50
  // landmarks of 20 images.
  for (int raters : {2, 5})
    benchmark::RegisterBenchmark(
        ("agreement/" + sizes({raters, 50, 20})).c_str(),
        [raters](benchmark::State& state) { agreement(state, raters, 50, 20); })
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("report/" + sizes({3, 50, 20})).c_str(),
                               [](benchmark::State& state) { wholeReport(state, 3, 50, 20); })
      ->Unit(benchmark::kMillisecond);
  // The value carries no meaning; the constant needs one to be initialized by this call.
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
