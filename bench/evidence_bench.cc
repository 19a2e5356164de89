// What the geometric evidence adds to the computation of a pair.
//
// match+filter/SYSTEM/LANDMARK/A-B: matching (against the column image's
//   descriptor index, built beforehand as the session keeps it) and the
//   displacement-gradient filter, as the session ran them before the
//   evidence;
// match+filter+evidence/...: computePair, the session's computation of the
//   pair, which adds the evidence (RANSAC homography and fundamental matrix
//   with USAC_MAGSAC, ground-truth counts when the landmark has any);
// evidence/...: computePairEvidence alone on the pair's filtered matches.
// For every ordered pair of the photographs of every landmark below
// MATCHJUDGE_BENCH_IMAGES (else the bundled sample landmarks), with the
// features computed beforehand; MATCHJUDGE_BENCH_GROUND_TRUTH names a
// ground-truth folder (else the bundled samples' one). OpenCV's default
// threads, as in a session; wall time. Compare the three within one run:
//
//   evidence_bench --benchmark_filter=SIFT

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "dataset/file_finder.h"
#include "evaluation/image_features.h"
#include "evaluation/pair_computation.h"
#include "evidence/ground_truth.h"
#include "features/feature_system_factory.h"
#include "matching/descriptor_matching.h"
#include "matching/displacement_gradient_filter.h"

#include "bench_support.h"

namespace {

enum class Stage { matchAndFilter, wholePair, evidenceAlone };

struct Subject {
  std::map<std::string, ImageFile> images;  // by path
  LandmarkMap landmarks;
  GroundTruth groundTruth;
  std::unique_ptr<FeatureSystem> systems[featureSystemCount];
};

Subject& subject() {
  static Subject subject = [] {
    Subject loaded;
    FileFinder().findImageFiles(loaded.landmarks, benchImageFolder());
    const char* truth = std::getenv("MATCHJUDGE_BENCH_GROUND_TRUTH");
    loaded.groundTruth = readGroundTruth(truth ? truth : MATCHJUDGE_SAMPLES "/../ground-truth", loaded.landmarks);
    for (int index = 0; index < featureSystemCount; ++index) loaded.systems[index] = createFeatureSystem(index);
    return loaded;
  }();
  return subject;
}

void timePair(benchmark::State& state, Stage stage, int systemIndex, std::string landmark, std::string rowPath,
              std::string columnPath) {
  Subject& all = subject();
  FeatureSystem& system = *all.systems[systemIndex];
  ImageFile& row = all.images[rowPath];
  ImageFile& column = all.images[columnPath];
  if (row.isUnloaded()) std::cerr << loadImageFile(row, landmark, rowPath);
  if (column.isUnloaded()) std::cerr << loadImageFile(column, landmark, columnPath);
  {
    const SilencedStdout silenced;
    ensureFeatures(&system, systemIndex, row);
    ensureFeatures(&system, systemIndex, column);
  }
  const DescriptorIndex columnIndex(column.descriptors[systemIndex]);
  const PairInput input{systemIndex, row, column, columnIndex};
  const std::optional<cv::Matx33d> truth = groundTruthHomography(all.groundTruth, landmark, row.name, column.name);
  PairResults results = computePair(input, truth);
  const MatchedPair matched{input.rowKeypoints().size(), input.columnKeypoints().size(), results.matches,
                            results.dispgrad,           results.median,
                            results.dispGradFactor,     row.image.size()};
  for (auto _ : state) {
    switch (stage) {
      case Stage::matchAndFilter: {
        std::vector<Match> matches;
        matchDescriptors(input.rowKeypoints(), input.rowDescriptors(), input.columnKeypoints(), columnIndex,
                         matches);
        std::vector<double> dispgrad;
        double median = 0;
        filterByDisplacementGradient(matches, DisplacementGradientFilterSettings(), dispgrad, median);
        benchmark::DoNotOptimize(dispgrad.data());
        break;
      }
      case Stage::wholePair:
        benchmark::DoNotOptimize(computePair(input, truth).evidence.filteredMatches);
        break;
      case Stage::evidenceAlone:
        benchmark::DoNotOptimize(computePairEvidence(matched, truth).filteredMatches);
        break;
    }
  }
  state.counters["matches"] = results.evidence.ratioMatches;
  state.counters["filtered"] = results.evidence.filteredMatches;
  state.counters["inliers"] = results.evidence.homographyInliers.value_or(-1);
  state.counters["ground_truth"] = truth.has_value();
  if (results.evidence.groundTruth) state.counters["correct_1px"] = results.evidence.groundTruth->correct[0];
}

void registerBenchmarks() {
  const std::pair<Stage, const char*> stages[] = {{Stage::matchAndFilter, "match+filter/"},
                                                  {Stage::wholePair, "match+filter+evidence/"},
                                                  {Stage::evidenceAlone, "evidence/"}};
  for (int index = 0; index < featureSystemCount; ++index) {
    for (const OrderedPair& pair : orderedPairs(subject().landmarks)) {
      for (const auto& [stage, prefix] : stages) {
        benchmark::RegisterBenchmark((prefix + featureSystemName(index) + "/" + pair.name).c_str(), timePair, stage,
                                     index, pair.landmark, pair.rowPath, pair.columnPath)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
