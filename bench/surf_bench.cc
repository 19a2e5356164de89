// Speed of our SURF on the sample photographs: detection (with orientation)
// and description, each in wall-clock milliseconds at OpenCV's thread count.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "features/surf/box_filters.h"
#include "features/surf/surf.h"

namespace {

// Each benchmark's range argument is an index into this list, so the DenseRange bounds below have
// to follow its length.
const char* const kImages[] = {"graffiti/graf1.png", "leuven/leuvenA.jpg", "box/box_in_scene.jpg"};

cv::Mat sample(int index) {
  return cv::imread(std::string(MATCHJUDGE_SAMPLES) + "/" + kImages[index], cv::IMREAD_GRAYSCALE);
}

void BM_SurfDetect(benchmark::State& state) {
  const cv::Mat image = sample(static_cast<int>(state.range(0)));
  std::vector<cv::KeyPoint> keypoints;
  // Creating the detector is part of the timed work. The count reported below is that of the last
  // iteration.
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
    // compute takes the keypoints by non-const reference, so each iteration starts from a fresh
    // copy of the detected ones; that copy is timed too.
    std::vector<cv::KeyPoint> keypoints = detected;
    SurfFeature2D::create()->compute(image, keypoints, descriptors);
  }
  state.SetLabel(kImages[state.range(0)]);
}

// The integral image alone, ours against cv::integral with the same exact
// 32-bit sums.
void BM_SurfIntegralImage(benchmark::State& state) {
  const cv::Mat image = sample(static_cast<int>(state.range(0)));
  // The whole image is built for each iteration; reading one corner gives DoNotOptimize a value
  // that depends on it.
  for (auto _ : state) benchmark::DoNotOptimize(SurfIntegralImage(image).corner(0, 0));
  state.SetLabel(kImages[state.range(0)]);
}

void BM_CvIntegral(benchmark::State& state) {
  const cv::Mat image = sample(static_cast<int>(state.range(0)));
  cv::Mat sums;
  for (auto _ : state) {
    // sums outlives the iteration, so OpenCV can reuse its buffer after the first one.
    cv::integral(image, sums, CV_32S);
    benchmark::DoNotOptimize(sums.data);
  }
  state.SetLabel(kImages[state.range(0)]);
}

}  // namespace

// DenseRange includes both ends: 0, 1 and 2, one run per photograph.
BENCHMARK(BM_SurfDetect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfCompute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfIntegralImage)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CvIntegral)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
