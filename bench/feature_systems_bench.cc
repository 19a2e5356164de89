// Time of detectKeypoints and computeDescriptors of every feature system on
// every photograph below a folder: MATCHJUDGE_BENCH_IMAGES when set, else the
// bundled sample landmarks. Detection includes the border filter; its console
// lines are discarded while timing. Description is timed on the list that the
// system's own detection left, copied afresh for each run because the
// extractor may shorten it. Wall-clock time, as the OpenCV detectors may use
// several threads.
//
//   feature_systems_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "dataset/grey_image.h"
#include "dataset/image_file.h"
#include "features/feature_system_factory.h"

#include "bench_support.h"

namespace {

struct Photograph {
  std::string label;  // image name and size, as in the benchmark name
  cv::Mat image;
};

std::vector<Photograph> photographsBelow(const std::string& folder) {
  std::vector<Photograph> photographs;
  for (const auto& file : filesBelow(folder)) {
    const std::string path = file.string();
    cv::Mat image = readGreyImage(path);
    if (image.empty()) continue;
    photographs.push_back(
        {imageNameFromPath(path) + "/" + std::to_string(image.cols) + "x" + std::to_string(image.rows), image});
  }
  return photographs;
}

void detect(benchmark::State& state, int systemIndex, cv::Mat image) {
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(systemIndex);
  const SilencedStdout silenced;
  std::vector<cv::KeyPoint> keypoints;
  for (auto _ : state) {
    system->detectKeypoints(image, keypoints);
    benchmark::DoNotOptimize(keypoints.data());
  }
  state.counters["keypoints"] = static_cast<double>(keypoints.size());
}

void compute(benchmark::State& state, int systemIndex, cv::Mat image) {
  const std::unique_ptr<FeatureSystem> system = createFeatureSystem(systemIndex);
  const SilencedStdout silenced;
  std::vector<cv::KeyPoint> detected;
  system->detectKeypoints(image, detected);
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  for (auto _ : state) {
    keypoints = detected;
    system->computeDescriptors(image, keypoints, descriptors);
    benchmark::DoNotOptimize(descriptors.data);
  }
  state.counters["keypoints"] = static_cast<double>(keypoints.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string folder = benchImageFolder();
  const std::vector<Photograph> photographs = photographsBelow(folder);
  if (photographs.empty()) {
    std::cerr << "no readable photograph below " << folder << std::endl;
    return 1;
  }
  for (int index = 0; index < featureSystemCount; ++index) {
    for (const Photograph& photograph : photographs) {
      const std::string suffix = featureSystemName(index) + "/" + photograph.label;
      benchmark::RegisterBenchmark(("detect/" + suffix).c_str(), detect, index, photograph.image)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("compute/" + suffix).c_str(), compute, index, photograph.image)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
