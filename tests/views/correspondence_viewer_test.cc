/*
 * Drives the viewer against a display that records what it is given instead of opening a window.
 * Each test sets up the display, calls views and then reads back pictures, titles, statuses,
 * overlays or seam columns. Expected pictures come from the picture functions directly, so these
 * tests cover what the viewer adds: scaling to the window, thinning of marks, images scaled ahead
 * and the texts. A display's shrink has to be set before the view it should affect, as the viewer
 * draws at the scale the window reports.
 */
#include "views/correspondence_viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "views/correspondence_pictures.h"
#include "views/recording_display.h"
#include "views/shown_marks.h"
#include "views/test_pictures.h"
#include "views/window_keys.h"

namespace {

// The images differ in both width and height, so swapping them shows. The lists belong together:
// allMatches names keypoints by index and yields the same two matches as matches, and dispgrad has
// one value for each. With threshold 1.0 * 2.0 the filtered view draws the first match, and 999999
// keeps out the second.
struct Pair {
  cv::Mat first = cv::Mat(30, 40, CV_8UC1, cv::Scalar(60));
  cv::Mat second = cv::Mat(20, 50, CV_8UC1, cv::Scalar(90));
  std::vector<cv::KeyPoint> keypoints1 = {{cv::Point2f(10.f, 10.f), 3}, {cv::Point2f(30.f, 20.f), 3}};
  std::vector<cv::KeyPoint> keypoints2 = {{cv::Point2f(25.f, 5.f), 3}};
  std::vector<Match> matches = {Match({10, 10}, {25, 5}), Match({30, 20}, {25, 5})};
  std::vector<double> dispgrad = {1.0, 999999};
  std::vector<cv::DMatch> allMatches = {cv::DMatch(0, 0, 1.f), cv::DMatch(1, 0, 2.f)};
};

// One view in two forms: show sends it through the viewer, picture draws what should arrive. Both
// must use the same arguments, or the comparison fails for the wrong reason.
struct ViewCase {
  const char* name;
  std::function<void(CorrespondenceViewer&, const Pair&)> show;
  std::function<cv::Mat(const Pair&)> picture;
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class ViewerShowTest : public testing::TestWithParam<ViewCase> {};

// The display holds one key ready. If it is still unplayed afterwards, the view did not wait for
// input, and the single show entry in calls means it discarded none.
TEST_P(ViewerShowTest, ShowsTheViewsPictureOnceAndNeitherWaitsNorDiscards) {
  const Pair pair;
  RecordingDisplay display({'y'});
  CorrespondenceViewer viewer(display);

  // The same seed before both drawings makes the random colours of 'm' agree.
  cv::theRNG().state = 7;
  GetParam().show(viewer, pair);
  cv::theRNG().state = 7;
  const cv::Mat expected = GetParam().picture(pair);

  // Asserted rather than expected, because the next line reads the first picture.
  ASSERT_EQ(display.pictures.size(), 1u);
  EXPECT_TRUE(samePixels(display.pictures[0], expected));
  EXPECT_EQ(display.calls, std::vector<RecordingDisplay::Call>{RecordingDisplay::Call::show});
  EXPECT_EQ(display.keysPlayed(), 0u);
}

// The first function of a case calls the viewer and the second draws the expected picture; grey,
// median and factor are repeated in both and have to be changed together.
INSTANTIATE_TEST_SUITE_P(
    EachView, ViewerShowTest,
    testing::Values(
        ViewCase{"Pair", [](CorrespondenceViewer& v, const Pair& p) { v.showPair(p.first, p.second); },
                 [](const Pair& p) { return pairPicture(p.first, p.second); }},
        ViewCase{"Keypoints",
                 [](CorrespondenceViewer& v, const Pair& p) {
                   v.showKeypoints(p.first, p.keypoints1, p.second, p.keypoints2, 200);
                 },
                 [](const Pair& p) { return keypointsPicture(p.first, p.keypoints1, p.second, p.keypoints2, 200); }},
        ViewCase{"AllMatches",
                 [](CorrespondenceViewer& v, const Pair& p) { v.showAllMatches(p.first, p.second, p.matches, 200); },
                 [](const Pair& p) { return allMatchesPicture(p.first, p.second, p.matches, 200); }},
        ViewCase{"FilteredMatches",
                 [](CorrespondenceViewer& v, const Pair& p) {
                   v.showFilteredMatches(p.first, p.second, p.matches, p.dispgrad, 1.0, 2.0, 200);
                 },
                 [](const Pair& p) {
                   return filteredMatchesPicture(p.first, p.second, p.matches, p.dispgrad, 1.0, 2.0, 200);
                 }},
        ViewCase{"FlannMatches",
                 [](CorrespondenceViewer& v, const Pair& p) {
                   v.showFlannMatches(p.first, p.keypoints1, p.second, p.keypoints2, p.allMatches);
                 },
                 [](const Pair& p) {
                   return flannMatchesPicture(p.first, p.keypoints1, p.second, p.keypoints2, p.allMatches);
                 }}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// An empty matrix stands for the image that could not be read. Everything that refers to it is
// cleared too, since the indices in allMatches would otherwise point into an empty keypoint list.
// The second image keeps its keypoints.
TEST(CorrespondenceViewer, EveryViewOfAPairWithAnUnreadableImageShowsAPicture) {
  Pair pair;
  pair.first = cv::Mat();
  pair.keypoints1.clear();
  pair.matches.clear();
  pair.dispgrad.clear();
  pair.allMatches.clear();
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);

  viewer.showPair(pair.first, pair.second);
  viewer.showKeypoints(pair.first, pair.keypoints1, pair.second, pair.keypoints2, 255);
  viewer.showAllMatches(pair.first, pair.second, pair.matches, 255);
  viewer.showFilteredMatches(pair.first, pair.second, pair.matches, pair.dispgrad, 1.0, 2.0, 255);
  viewer.showFlannMatches(pair.first, pair.keypoints1, pair.second, pair.keypoints2, pair.allMatches);

  ASSERT_EQ(display.pictures.size(), 5u);
  for (const cv::Mat& picture : display.pictures) {
    // The width is the placeholder plus the second image's 50 columns. That image is 20 rows high,
    // so the placeholder sets the height.
    EXPECT_EQ(picture.size(), cv::Size(placeholderWidth + 50, placeholderHeight));
  }
}

// The seam follows what is really shown on the left: 40 for the first image, and the placeholder's
// width when that image is empty.
TEST(CorrespondenceViewer, MarksTheSeamAtTheFirstImagesWidthInEveryView) {
  Pair pair;
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);

  viewer.showPair(pair.first, pair.second);
  viewer.showFlannMatches(pair.first, pair.keypoints1, pair.second, pair.keypoints2, pair.allMatches);
  viewer.showPair(cv::Mat(), pair.second);

  EXPECT_EQ(display.seamColumns, (std::vector<int>{40, 40, placeholderWidth}));
}

TEST(CorrespondenceViewer, DrawsThinMarksAtTheScaleTheWindowShowsThePair) {
  Pair pair;  // large enough to show its few marks apart at half size
  pair.first = cv::Mat(300, 400, CV_8UC1, cv::Scalar(60));
  pair.second = cv::Mat(200, 500, CV_8UC1, cv::Scalar(90));
  RecordingDisplay display;
  // Makes the display report half size.
  display.shrink = 0.5;
  CorrespondenceViewer viewer(display);

  viewer.showAllMatches(pair.first, pair.second, pair.matches, 200);
  viewer.showKeypoints(pair.first, pair.keypoints1, pair.second, pair.keypoints2, 200);

  // Images and points are scaled first and the marks drawn afterwards at their usual thickness.
  // Shrinking a finished picture would thin and blur them, and the pixels would not match.
  const cv::Mat first = scaledImage(pair.first, 0.5);
  const cv::Mat second = scaledImage(pair.second, 0.5);
  ASSERT_EQ(display.pictures.size(), 2u);
  EXPECT_TRUE(samePixels(display.pictures[0],
                         allMatchesPicture(first, second, scaledMatches(pair.matches, 0.5), 200)));
  EXPECT_TRUE(samePixels(display.pictures[1], keypointsPicture(first, scaledKeypoints(pair.keypoints1, 0.5), second,
                                                               scaledKeypoints(pair.keypoints2, 0.5), 200)));
  EXPECT_EQ(display.scales, (std::vector<double>{0.5, 0.5}));
  // The seam is in shown pixels, half of the first image's 400 columns.
  EXPECT_EQ(display.seamColumns, (std::vector<int>{200, 200}));
  // The window was asked about the full size of the pair.
  EXPECT_EQ(display.askedSizes.front(), cv::Size(900, 300));
  // The status mentions "showing" when marks were left out, so its absence means that all of them
  // were drawn.
  EXPECT_EQ(display.statuses.back().find("showing"), std::string::npos);
}

TEST(CorrespondenceViewer, EveryShrunkPairShowsItsOwnImagesWhicheverWereScaledBefore) {
  // More photographs than the viewer keeps scaled, in pairs that come back
  // to them, and one image at two scales.
  std::vector<cv::Mat> images;
  // Integer division gives the heights 200, 200, 210, 210, 220 and 220. Images of equal size
  // differ in grey, so a mix-up shows in the pixels even where the sizes agree.
  for (int grey = 0; grey < 6; ++grey) images.emplace_back(200 + grey / 2 * 10, 300, CV_8UC1, cv::Scalar(30 + grey * 30));
  // The list covers swapped sides, one image on both sides, and a return to images 0 and 1 after
  // four others.
  const std::vector<std::pair<int, int>> pairs = {{0, 1}, {1, 0}, {1, 1}, {2, 3}, {4, 5}, {0, 1}, {5, 0}, {3, 3}};
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);
  // The second round uses the same images at another scale, so a copy kept from the first round
  // would have the wrong size.
  for (const double shrink : {0.5, 0.25}) {
    display.shrink = shrink;
    for (const auto& [first, second] : pairs) {
      viewer.showPair(images[first], images[second]);
      ASSERT_TRUE(samePixels(display.pictures.back(), pairPicture(scaledImage(images[first], shrink),
                                                                  scaledImage(images[second], shrink))))
          << "images " << first << " and " << second << " at " << shrink;
    }
  }
}

TEST(CorrespondenceViewer, PairsScaledAheadOnAnotherThreadShowTheirOwnImages) {
  // Photographs of one size: once a pair of them has opened, the pairs of
  // the others are scaled ahead while the window shows pairs.
  std::vector<cv::Mat> images;
  // The greys are 30, 70, 110, 150 and 190, so a wrong image is visible in any pixel.
  for (int grey = 0; grey < 5; ++grey) images.emplace_back(200, 300, CV_8UC1, cv::Scalar(30 + grey * 40));
  const std::vector<std::pair<int, int>> pairs = {{2, 3}, {3, 4}, {4, 2}, {0, 4}, {1, 1}};
  RecordingDisplay display;
  display.shrink = 0.5;
  CorrespondenceViewer viewer(display);
  // Enters and shows a pair as a session would, then compares the newest picture. It touches the
  // display, so it runs on the test's own thread while the other one just calls scaleAhead.
  const auto open = [&](int first, int second) {
    viewer.enterPair({"l", 1, 1, "SIFT", 3, 4, "a", "b", 1, 4, 0, 16}, false);
    viewer.showPair(images[first], images[second]);
    return samePixels(display.pictures.back(),
                      pairPicture(scaledImage(images[first], 0.5), scaledImage(images[second], 0.5)));
  };
  // This has to come before the thread starts. A failed assertion returns from the test, and
  // destroying a thread that has not been joined ends the program.
  ASSERT_TRUE(open(0, 1));
  // Both threads go through the same pairs in the same order, 20 times each, so that they meet on
  // the same images. How they interleave differs between runs, but each picture has to be right
  // regardless.
  std::thread ahead([&] {
    for (int round = 0; round < 20; ++round) {
      for (const auto& [first, second] : pairs) viewer.scaleAhead(images[first], images[second]);
    }
  });
  for (int round = 0; round < 20; ++round) {
    // Expected, not asserted, so that a failure still reaches the join below.
    for (const auto& [first, second] : pairs) EXPECT_TRUE(open(first, second)) << first << " and " << second;
  }
  // The thread uses the viewer and the images by reference, so it must finish before they are
  // destroyed.
  ahead.join();
}

TEST(CorrespondenceViewer, ShowsOnlyAsManyMarksAsAShrunkPairCanShowApartAndSaysSo) {
  const cv::Mat first(200, 300, CV_8UC1, cv::Scalar(60));
  std::vector<Match> matches;
  // Both ends have the same coordinates, inside the 300 x 200 image. The positions repeat after
  // 600 matches.
  for (int i = 0; i < 1000; ++i) matches.emplace_back(cv::Point2f(i % 300, i % 200), cv::Point2f(i % 300, i % 200));
  RecordingDisplay display;
  display.shrink = 0.5;  // 300 x 100 shown: room for 18 matches
  CorrespondenceViewer viewer(display);

  viewer.showAllMatches(first, first, matches, 255);
  // 1,000 / 18 is 55.6, rounded up to a step of 56, which gives 18 matches. A step of 55 would
  // give 19, one more than there is room for.
  EXPECT_NE(display.statuses.back().find("| showing 18 of 1,000 matches, every 56th (a: all) |"), std::string::npos)
      << display.statuses.back();
  const cv::Mat scaled = scaledImage(first, 0.5);
  // The matches are thinned first and then scaled, as everyStep picks by position in the full
  // list.
  EXPECT_TRUE(samePixels(display.pictures.back(),
                         allMatchesPicture(scaled, scaled, scaledMatches(everyStep(matches, 56), 0.5), 255)));

  // The switch stays on for the next view, which then draws all 1,000 and leaves the note out of
  // the status.
  viewer.toggleAllMarks();
  viewer.showAllMatches(first, first, matches, 255);
  EXPECT_EQ(display.statuses.back().find("showing"), std::string::npos) << display.statuses.back();
  EXPECT_TRUE(samePixels(display.pictures.back(), allMatchesPicture(scaled, scaled, scaledMatches(matches, 0.5), 255)));
}

// The place is set directly, without entering a pair, and showing a view has to be enough to bring
// it into both texts. 10 of 16 is 62.5 percent, which the title gives as 62.
TEST(CorrespondenceViewer, EveryViewBringsTitleAndStatusUpToDate) {
  const Pair pair;
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);
  viewer.status.place = {"bridge", 1, 1, "SIFT", 3, 4, "a", "b", 2, 4, 10, 16};

  viewer.showKeypoints(pair.first, pair.keypoints1, pair.second, pair.keypoints2, 120);

  ASSERT_FALSE(display.titles.empty());
  EXPECT_EQ(display.titles.back(), "Correspond: bridge 1/1, SIFT 3/4, a x b, pair 2/4, 62% of the session");
  ASSERT_FALSE(display.statuses.empty());
  EXPECT_NE(display.statuses.back().find("view k: keypoints | marks grey 120"), std::string::npos)
      << display.statuses.back();
}

// The first call fills the overlay and the second empties it. The loop runs over windowKeys
// itself, so a key added to that table is checked without a change here.
TEST(CorrespondenceViewer, HelpIsShownAndHiddenInTurnAndListsEveryKey) {
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);

  viewer.toggleHelp();
  viewer.toggleHelp();

  ASSERT_EQ(display.overlays.size(), 2u);
  for (const WindowKey& key : windowKeys) {
    EXPECT_NE(display.overlays[0].find(std::string(key.name) + "\t" + key.what + "\n"), std::string::npos)
        << key.name;
  }
  EXPECT_EQ(display.overlays[1], "");
}

TEST(CorrespondenceViewer, TheFinishedSessionNamesItsFolderInTitleStatusAndOverlay) {
  RecordingDisplay display;
  CorrespondenceViewer viewer(display);

  viewer.showFinished("/home/me/results/2026_12_22_09-30-00/");

  ASSERT_FALSE(display.titles.empty());
  // rfind with position 0 can match at the very start alone, so this checks that the title begins
  // with the word.
  EXPECT_EQ(display.titles.back().rfind("Correspond", 0), 0u);
  EXPECT_NE(display.titles.back().find("finished"), std::string::npos);
  // The status and the overlay have to carry both the folder and the word "finished"; the title is
  // checked for its beginning and that word.
  for (const std::vector<std::string>* texts : {&display.statuses, &display.overlays}) {
    ASSERT_FALSE(texts->empty());
    EXPECT_NE(texts->back().find("/home/me/results/2026_12_22_09-30-00/"), std::string::npos) << texts->back();
    EXPECT_NE(texts->back().find("finished"), std::string::npos) << texts->back();
  }
}
