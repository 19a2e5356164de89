#pragma once

// Pieces shared by the benchmark programs: a silenced console while timing,
// and the photographs they time.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

// Sends standard output nowhere while it lives (the border filter reports
// every keypoint it removes).
class SilencedStdout {
 public:
  SilencedStdout() : saved(std::cout.rdbuf(&sink)) {}
  ~SilencedStdout() { std::cout.rdbuf(saved); }
  SilencedStdout(const SilencedStdout&) = delete;
  SilencedStdout& operator=(const SilencedStdout&) = delete;

 private:
  struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
  } sink;
  std::streambuf* saved;
};

// The folder of photographs to time: MATCHJUDGE_BENCH_IMAGES when set, else
// the bundled sample landmarks.
inline std::string benchImageFolder() {
  const char* folder = std::getenv("MATCHJUDGE_BENCH_IMAGES");
  return folder ? folder : MATCHJUDGE_SAMPLES;
}

// Every file below folder, in path order.
inline std::vector<std::filesystem::path> filesBelow(const std::string& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// One ordered pair of a landmark's photographs, named
// LANDMARK/ROW-COLUMN (file names without extension).
struct OrderedPair {
  std::string landmark;
  std::string rowPath;
  std::string columnPath;
  std::string name;
};

// Every ordered pair of every landmark, pairs of a photograph with itself
// included, in the order a session visits them.
template <typename Landmarks>
std::vector<OrderedPair> orderedPairs(const Landmarks& landmarks) {
  const auto stem = [](const std::string& path) { return std::filesystem::path(path).stem().string(); };
  std::vector<OrderedPair> pairs;
  for (const auto& [landmark, paths] : landmarks) {
    for (const std::string& row : paths) {
      for (const std::string& column : paths) pairs.push_back({landmark, row, column, landmark + "/" + stem(row) + "-" + stem(column)});
    }
  }
  return pairs;
}
