// Speed of our SURF on the sample photographs: detection (with orientation)
// and description, each in wall-clock milliseconds at OpenCV's thread count.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include "features/surf/surf.h"

namespace {

const char* const kImages[] = {"graffiti/graf1.png", "leuven/leuvenA.jpg", "box/box_in_scene.jpg"};

cv::Mat sample(int index) {
  return cv::imread(std::string(MATCHJUDGE_SAMPLES) + "/" + kImages[index], cv::IMREAD_GRAYSCALE);
}

void BM_SurfDetect(benchmark::State& state) {
  const cv::Mat image = sample(static_cast<int>(state.range(0)));
  std::vector<cv::KeyPoint> keypoints;
  for (auto _ : state) SurfFeature2D::create()->detect(image, keypoints);
  state.SetLabel(kImages[state.range(0)]);
  state.counters["keypoints"] = static_cast<double>(keypoints.size());
}

void BM_SurfCompute(benchmark::State& state) {
  const cv::Mat image = sample(static_cast<int>(state.range(0)));
  std::vector<cv::KeyPoint> detected;
  SurfFeature2D::create()->detect(image, detected);
  cv::Mat descriptors;
  for (auto _ : state) {
    std::vector<cv::KeyPoint> keypoints = detected;
    SurfFeature2D::create()->compute(image, keypoints, descriptors);
  }
  state.SetLabel(kImages[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_SurfDetect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfCompute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
