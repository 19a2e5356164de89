// What the pixel limit costs a photograph: reading the size from the header
// of a PNG and a JPEG sample, against reading the whole image as grey (which
// readGreyImage does after the header check), in microseconds.

#include <string>

#include <benchmark/benchmark.h>

#include "dataset/grey_image.h"
#include "dataset/image_header.h"

namespace {

const char* const kImages[] = {"graffiti/graf1.png", "box/box_in_scene.jpg"};

std::string samplePath(int index) { return std::string(MATCHJUDGE_SAMPLES) + "/" + kImages[index]; }

void BM_SizeFromHeader(benchmark::State& state) {
  const std::string path = samplePath(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(imageSizeFromHeader(path));
  state.SetLabel(kImages[state.range(0)]);
}

void BM_ReadGreyImage(benchmark::State& state) {
  const std::string path = samplePath(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(readGreyImage(path));
  state.SetLabel(kImages[state.range(0)]);
}

BENCHMARK(BM_SizeFromHeader)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadGreyImage)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
