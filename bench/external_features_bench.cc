// What an outside system costs a session: checking a features file of a
// large data set before the first pair (time, and memory, which stays that
// of one image since the check reads image by image), and one pair's
// latency when its features are read from a file instead of computed, as
// SIFT's are.
//
//   build/external_features_bench --benchmark_filter=Check
//   build/external_features_bench --benchmark_filter=Pair
//
// The file is written once into the system's temporary folder: 1,000
// images of 1,000 keypoints with 128-float descriptors (half a gigabyte, as
// SuperPoint's or DISK's files of such a data set are). The pair is
// graffiti's graf1 against graf3 of the sample landmarks.

#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "dataset/grey_image.h"
#include "dataset/image_file.h"
#include "evaluation/pair_computation.h"
#include "external/feature_checks.h"
#include "external/hdf5_features_file.h"
#include "features/feature_system_factory.h"

namespace {

constexpr int imageCount = 1000;
constexpr int keypointsPerImage = 1000;
constexpr int descriptorLength = 128;
const cv::Size imageSize(1024, 768);

std::string largeFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "matchjudge-bench-features.h5").string();
    Hdf5FeaturesWriter writer(file);
    cv::RNG random(1);
    for (int i = 0; i < imageCount; ++i) {
      ImageFeatures features;
      for (int k = 0; k < keypointsPerImage; ++k) {
        features.keypoints.emplace_back(random.uniform(0.f, imageSize.width - 1.f),
                                        random.uniform(0.f, imageSize.height - 1.f), 1.f);
      }
      features.descriptors.create(keypointsPerImage, descriptorLength, CV_32F);
      random.fill(features.descriptors, cv::RNG::UNIFORM, 0, 1);
      features.imageSize = imageSize;
      writer.add("set/image" + std::to_string(i) + ".jpg", features);
    }
    writer.commit();
    return file;
  }();
  return path;
}

long maxResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void CheckFeaturesFile(benchmark::State& state) {
  const std::string file = largeFile();
  std::vector<SizedImage> images;
  for (int i = 0; i < imageCount; ++i) {
    const std::string name = "image" + std::to_string(i);
    images.push_back({{"set/" + name + ".jpg", "set", name, "/data/set/" + name + ".jpg"}, imageSize});
  }
  const long residentBefore = maxResidentKb();
  for (auto _ : state) {
    const FeatureSummary summary = checkFeatureSource(*openFeatureSource(file), images, true);
    benchmark::DoNotOptimize(summary.keypoints);
  }
  state.counters["images"] = imageCount;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["peak_rss_growth_MB"] = static_cast<double>(maxResidentKb() - residentBefore) / 1024;
}
BENCHMARK(CheckFeaturesFile)->Unit(benchmark::kMillisecond)->Iterations(3);

struct SamplePair {
  ImageFile row, column;
  std::string features;  // SIFT's features of both, as matchjudge-features --h5 writes them
};

const SamplePair& samplePair() {
  static const SamplePair pair = [] {
    SamplePair sample;
    const std::string folder = benchImageFolder() + "/graffiti/";
    sample.row.image = readGreyImage(folder + "graf1.png");
    sample.column.image = readGreyImage(folder + "graf3.png");
    sample.features = (std::filesystem::temp_directory_path() / "matchjudge-bench-pair.h5").string();
    const SilencedStdout quiet;
    const std::unique_ptr<FeatureSystem> sift = createFeatureSystem(featureSystemIndex("SIFT"));
    Hdf5FeaturesWriter writer(sample.features);
    for (const auto& [name, image] : {std::pair{"graffiti/graf1.png", &sample.row.image},
                                      std::pair{"graffiti/graf3.png", &sample.column.image}}) {
      ImageFeatures features;
      sift->detectAndDescribe(*image, features.keypoints, features.descriptors);
      writer.add(name, features);
    }
    writer.commit();
    return sample;
  }();
  return pair;
}

// Features of both images, the column image's index, matching, the filter
// and the evidence: what a session computes for a pair whose images are new.
void timePair(benchmark::State& state, bool outside) {
  const SamplePair& sample = samplePair();
  const std::unique_ptr<FeatureSystem> sift = createFeatureSystem(featureSystemIndex("SIFT"));
  const std::unique_ptr<FeatureSource> file = openFeatureSource(sample.features);
  ImageFile row = sample.row, column = sample.column;
  const SilencedStdout quiet;
  for (auto _ : state) {
    if (outside) {
      for (const auto& [name, image] : {std::pair{"graffiti/graf1.png", &row}, std::pair{"graffiti/graf3.png", &column}}) {
        ImageFeatures features = file->read({name, "graffiti", "", ""});
        image->keypoints[2] = std::move(features.keypoints);
        image->descriptors[2] = features.descriptors;
      }
    } else {
      sift->detectAndDescribe(row.image, row.keypoints[2], row.descriptors[2]);
      sift->detectAndDescribe(column.image, column.keypoints[2], column.descriptors[2]);
    }
    const DescriptorIndex index(column.descriptors[2]);
    const PairResults results = computePair({2, row, column, index});
    benchmark::DoNotOptimize(results.matches.size());
  }
  state.counters["keypoints"] = static_cast<double>(row.keypoints[2].size() + column.keypoints[2].size());
}

void PairSift(benchmark::State& state) { timePair(state, false); }
void PairOutside(benchmark::State& state) { timePair(state, true); }
BENCHMARK(PairSift)->Unit(benchmark::kMillisecond);
BENCHMARK(PairOutside)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
