// Speed of descriptor matching and of the displacement-gradient filter.
//
// filter/homography/N: the filter alone on N matches between two views
//   related by a homography, with subpixel noise and 20% outliers;
// filter/self/N: the pair of an image with itself, every displacement zero;
// match+filter/SYSTEM/LANDMARK/A-B: matchDescriptors and
//   filterByDisplacementGradient for every ordered pair of the photographs of
//   every landmark below MATCHJUDGE_BENCH_IMAGES (else the bundled sample
//   landmarks), pairs of an image with itself included, with the features
//   computed beforehand; match/...: matchDescriptors alone.
// Each runs on 2 threads and on all of OpenCV's threads (threads:all); wall
// time.
// index/SYSTEM/LANDMARK/IMAGE: building the descriptor index of one
//   photograph, which FLANN does on one thread.
//
//   matching_bench --benchmark_filter=^filter/
//   MATCHJUDGE_BENCH_IMAGES=some/landmarks taskset -c 0,1 matching_bench --benchmark_filter=threads:2

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "dataset/grey_image.h"
#include "dataset/image_file.h"
#include "matching/descriptor_matching.h"
#include "matching/displacement_gradient_filter.h"
#include "features/feature_system_factory.h"
#include "support/scoped_thread_count.h"
#include "support/synthetic_matches.h"

#include "bench_support.h"

namespace {

constexpr int allThreads = -1;  // cv::setNumThreads: OpenCV's default
const std::vector<std::pair<int, std::string>> threadSettings = {{2, "threads:2"}, {allThreads, "threads:all"}};
const std::vector<int> filterSizes = {1000, 10000, 30000};
constexpr double outlierShare = 0.2;

// Keypoints of a 4000 x 3000 photograph, each matched to itself.
std::vector<Match> selfMatches(int count) {
  std::mt19937 random(count);
  std::uniform_real_distribution<float> x(0, 4000), y(0, 3000);
  std::vector<Match> matches;
  for (int i = 0; i < count; ++i) {
    const cv::Point2f point(x(random), y(random));
    matches.emplace_back(point, point);
  }
  return matches;
}

void filter(benchmark::State& state, std::vector<Match> matches, int threads) {
  const ScopedThreadCount threadCount(threads);
  std::vector<double> dispgrad;
  double median = 0;
  const DisplacementGradientFilterSettings settings;
  for (auto _ : state) {
    filterByDisplacementGradient(matches, settings, dispgrad, median);
    benchmark::DoNotOptimize(dispgrad.data());
  }
  state.counters["kept"] = static_cast<double>(std::count_if(dispgrad.begin(), dispgrad.end(),
                                                              [&](double total) { return median * settings.dispGradFactor > total; }));
}

struct Features {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
};

// Computed on first use, so that the filter benchmarks alone read no image.
const Features& featuresOf(int systemIndex, const std::string& path) {
  static std::map<std::pair<int, std::string>, Features> cache;
  const auto key = std::make_pair(systemIndex, path);
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(systemIndex);
  const cv::Mat image = readGreyImage(path);
  const SilencedStdout silenced;
  Features features;
  system->detectKeypoints(image, features.keypoints);
  system->computeDescriptors(image, features.keypoints, features.descriptors);
  return cache[key] = features;
}

// Landmark name to the paths of its files, in path order.
std::map<std::string, std::vector<std::string>> landmarksBelow(const std::string& folder) {
  std::map<std::string, std::vector<std::string>> landmarks;
  for (const auto& path : filesBelow(folder)) landmarks[path.parent_path().filename().string()].push_back(path.string());
  return landmarks;
}

void matchAndFilter(benchmark::State& state, int systemIndex, std::string path1, std::string path2, int threads,
                    bool filtered) {
  const Features& first = featuresOf(systemIndex, path1);
  const Features& second = featuresOf(systemIndex, path2);
  if (first.descriptors.empty() || second.descriptors.empty()) {
    state.SkipWithError("no features");
    return;
  }
  const ScopedThreadCount threadCount(threads);
  const DisplacementGradientFilterSettings settings;
  std::vector<Match> matches;
  std::vector<double> dispgrad;
  double median = 0;
  for (auto _ : state) {
    matches.clear();
    // The index is built anew each time, as for a column image not seen before.
    matchDescriptors(first.keypoints, first.descriptors, second.keypoints, DescriptorIndex(second.descriptors),
                     matches);
    if (filtered) filterByDisplacementGradient(matches, settings, dispgrad, median);
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["keypoints1"] = static_cast<double>(first.keypoints.size());
  state.counters["keypoints2"] = static_cast<double>(second.keypoints.size());
  state.counters["matches"] = static_cast<double>(matches.size());
}

void buildIndex(benchmark::State& state, int systemIndex, std::string path) {
  const Features& features = featuresOf(systemIndex, path);
  for (auto _ : state) {
    const DescriptorIndex index(features.descriptors);
    benchmark::DoNotOptimize(index.size());
  }
  state.counters["descriptors"] = static_cast<double>(features.descriptors.rows);
}

void registerFilterBenchmarks() {
  for (const auto& [threads, threadLabel] : threadSettings) {
    for (int size : filterSizes) {
      const std::string suffix = std::to_string(size) + "/" + threadLabel;
      benchmark::RegisterBenchmark(("filter/homography/" + suffix).c_str(), filter, homographyMatches(size, outlierShare, size), threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("filter/self/" + suffix).c_str(), filter, selfMatches(size), threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

void registerMatchingBenchmarks(const std::map<std::string, std::vector<std::string>>& landmarks) {
  for (int index = 0; index < featureSystemCount; ++index) {
    for (const auto& [landmark, paths] : landmarks) {
      for (const std::string& path : paths) {
        const std::string name =
            "index/" + featureSystemName(index) + "/" + landmark + "/" + imageNameFromPath(path);
        benchmark::RegisterBenchmark(name.c_str(), buildIndex, index, path)->Unit(benchmark::kMillisecond)->UseRealTime();
      }
    }
    for (const OrderedPair& pair : orderedPairs(landmarks)) {
      for (const auto& [threads, threadLabel] : threadSettings) {
        for (bool filtered : {true, false}) {
          const std::string name =
              (filtered ? "match+filter/" : "match/") + featureSystemName(index) + "/" + pair.name + "/" + threadLabel;
          benchmark::RegisterBenchmark(name.c_str(), matchAndFilter, index, pair.rowPath, pair.columnPath, threads,
                                       filtered)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerFilterBenchmarks();
  registerMatchingBenchmarks(landmarksBelow(benchImageFolder()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
