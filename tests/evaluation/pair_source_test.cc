#include "evaluation/pair_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"
#include "views/test_pictures.h"

namespace {

// Draws a picture that stands for what it was given: the first view holds
// the marks and the number of filtered matches, the 'm' view one random
// number from the drawing thread's generator and the number of matches.
class TokenDrawing : public PairDrawing {
 public:
  cv::Mat firstView(const PairInput&, const PairResults& results, int drawIntensity, int markWeight) const override {
    return (cv::Mat_<int>(1, 3) << drawIntensity, markWeight, static_cast<int>(results.matches.size()));
  }
  cv::Mat flannView(const PairInput&, const std::vector<cv::DMatch>& matches) const override {
    return (cv::Mat_<int>(1, 2) << static_cast<int>(cv::theRNG().next() & 0xffff), static_cast<int>(matches.size()));
  }
  void scaleAhead(const PairInput&) const override {}
};

// Landmark "bridge" of the two bridge photographs, "texture" of two
// textured images of its own.
class PairSourceTest : public testing::Test {
 protected:
  PairSourceTest() {
    landmarks["bridge"] = {MATCHJUDGE_FIXTURES "/bridge/a.png", MATCHJUDGE_FIXTURES "/bridge/b.png"};
    for (int i = 0; i < 2; ++i) {
      const std::string path = folder.file("t" + std::to_string(i) + ".png");
      EXPECT_TRUE(cv::imwrite(path, texturedImage(120, 160, 7 + i)));
      landmarks["texture"].push_back(path);
    }
    for (const auto& [name, paths] : landmarks) pathsInWalkOrder.push_back(&paths);
  }

  TempFolder folder;
  std::map<std::string, std::vector<std::string>> landmarks;
  std::vector<const std::vector<std::string>*> pathsInWalkOrder;
  const TokenDrawing drawing;
};

// What the walk gets for one pair, and what reaching its images printed.
struct Visit {
  std::string console;
  std::vector<Match> matches;
  std::vector<double> dispgrad;
  double median = 0;
  int filteredMatches = 0;
  cv::Mat firstView;  // drawn ahead, or drawn now as the window would
  std::vector<cv::DMatch> flannMatches;
  cv::Mat flannView;
};

bool samePicture(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Equal, a NaN equal to a NaN: the filter gives NaN to a match whose
// midpoint another shares.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameValue);
}

}  // namespace

TEST_F(PairSourceTest, ResultsAndViewsAreTheSameComputedAheadOrOnDemand) {
  constexpr int intensity = 255;
  constexpr int weight = 2;
  std::vector<std::vector<Visit>> runs;
  for (const bool prefetch : {false, true}) {
    const SessionWalk walk(landmarks);
    PairSource source(walk, pathsInWalkOrder, nullptr, drawing, prefetch);
    source.drawViewsAheadWith(intensity, weight);
    cv::theRNG() = cv::RNG(5);  // the 'm' view's colours
    std::vector<Visit> visits;
    for (PairPosition pair = walk.first(); !walk.isEnd(pair); pair = walk.after(pair)) {
      source.moveTo(pair, cv::theRNG().state);
      Visit visit;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      source.reachImage(pair, pair.row);
      source.reachImage(pair, pair.column);
      visit.console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      const PairResults results = source.results(pair);
      visit.matches = results.matches;
      visit.dispgrad = results.dispgrad;
      visit.median = results.median;
      visit.filteredMatches = results.evidence.filteredMatches;
      const PairInput input = source.input(pair);
      visit.firstView = source.firstView(pair, intensity, weight);
      if (visit.firstView.empty()) visit.firstView = drawing.firstView(input, results, intensity, weight);
      source.shown(pair);  // the worker goes on to the pairs ahead
      // Every third pair the operator looks at the 'm' view.
      if (walk.ordinal(pair) % 3 == 0) {
        visit.flannMatches = source.flannMatches(pair);
        visit.flannView = source.takeFlannView(pair);
        if (visit.flannView.empty()) visit.flannView = drawing.flannView(input, visit.flannMatches);
      }
      visits.push_back(visit);
    }
    runs.push_back(visits);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  ASSERT_EQ(runs[0].size(), 2u * 4 * 4);
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    const Visit& onDemand = runs[0][i];
    const Visit& ahead = runs[1][i];
    EXPECT_EQ(ahead.console, onDemand.console) << "pair " << i;
    EXPECT_EQ(ahead.matches.size(), onDemand.matches.size()) << "pair " << i;
    EXPECT_TRUE(sameValues(ahead.dispgrad, onDemand.dispgrad)) << "pair " << i;
    EXPECT_TRUE(sameValue(ahead.median, onDemand.median)) << "pair " << i;
    EXPECT_EQ(ahead.filteredMatches, onDemand.filteredMatches) << "pair " << i;
    EXPECT_TRUE(samePicture(ahead.firstView, onDemand.firstView)) << "pair " << i;
    EXPECT_EQ(ahead.flannMatches.size(), onDemand.flannMatches.size()) << "pair " << i;
    EXPECT_TRUE(samePicture(ahead.flannView, onDemand.flannView)) << "pair " << i;
  }
  // The bridge photographs match, so that the comparison compares something.
  EXPECT_GT(runs[0][1].matches.size(), 10u);
}

TEST_F(PairSourceTest, AnImageIsComputedOnceUntilTheWalkLeavesItsLandmark) {
  const SessionWalk walk(landmarks);
  PairSource source(walk, pathsInWalkOrder, nullptr, drawing, false);
  const PairPosition bridge = walk.first();
  const PairPosition texture = walk.nextBlock({bridge.landmark, featureSystemCount - 1, 0, 0});
  ASSERT_EQ(walk.landmarkName(texture.landmark), "texture");
  struct Step {
    const char* what;
    PairPosition walkAt;
    PairPosition reached;
    bool computes;
  };
  const Step steps[] = {{"the first visit", bridge, bridge, true},
                        {"a second visit", bridge, bridge, false},
                        {"the next landmark's image", texture, texture, true},
                        {"an image of the landmark left behind", texture, bridge, true},
                        {"the next landmark's image again", texture, texture, false}};
  for (const Step& step : steps) {
    source.moveTo(step.walkAt, 0);
    testing::internal::CaptureStdout();
    source.reachImage(step.reached, 0);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("Calculating keypoints for ") != std::string::npos, step.computes) << step.what << console;
  }
}
