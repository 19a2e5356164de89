/*
 * Checks the pictures drawn for an image pair by building each expected picture a second time with
 * plain OpenCV calls and comparing the two. The helpers at the top are that second opinion:
 * sideBySide composes the halves and circleAt draws one mark, so they must not call the functions
 * under test. Points of the second image are shifted right by the first image's width in expected
 * pictures. Where colours are random, the tests count changed pixels near known places instead of
 * comparing whole pictures. The last test repeats the comparison for thicker marks and for two
 * colours.
 */
#include "views/correspondence_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "views/test_pictures.h"

namespace {

// True when the smallest and the largest value are both the wanted one. reshape(1) views a colour
// region as one channel, so the extremes run over blue, green and red alike and one helper serves
// grey and colour pictures.
bool allPixelsEqual(const cv::Mat& region, double value) {
  double low = 0;
  double high = 0;
  cv::minMaxLoc(region.reshape(1), &low, &high);
  return low == value && high == value;
}

// The mark as OpenCV draws it, the oracle of the drawing tests.
void circleAt(cv::Mat& picture, cv::Point centre, int grey) {
  // Radius 4 and thickness 1. LINE_8 is not anti-aliased, so a pixel either takes the exact grey
  // or stays as it was, which lets the tests compare for equality.
  cv::circle(picture, centre, 4, cv::Scalar(grey, grey, grey, 0), 1, cv::LINE_8, 0);
}

// The composition of two images, written out independently of composePair.
cv::Mat sideBySide(const cv::Mat& first, const cv::Mat& second) {
  // hconcat needs both halves to have the same number of rows, so each is first laid on a black
  // canvas as high as the taller image. Rows the shorter image does not reach stay zero.
  cv::Mat picture;
  cv::Mat left = cv::Mat::zeros(std::max(first.rows, second.rows), first.cols, CV_8UC1);
  cv::Mat right = cv::Mat::zeros(left.rows, second.cols, CV_8UC1);
  // The row range has the size and type of the source, so copyTo writes into the canvas behind it
  // rather than allocating a new matrix.
  first.copyTo(left.rowRange(0, first.rows));
  second.copyTo(right.rowRange(0, second.rows));
  cv::hconcat(left, right, picture);
  return picture;
}

// The half expected where an image is empty, one channel filled with a single grey.
const cv::Mat placeholder(placeholderHeight, placeholderWidth, CV_8UC1, cv::Scalar(placeholderGrey));

// Sizes are width first, while texturedImage takes the height first. The test therefore passes
// height and width separately: {20, 50} is 20 columns by 50 rows.
struct CompositionCase {
  cv::Size first;  // width x height
  cv::Size second;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the struct.
void PrintTo(const CompositionCase& c, std::ostream* out) { *out << c.first << " beside " << c.second; }

// One row of the threshold table. dispgrad belongs to thresholdMatches by position and may be
// shorter than it, but drawn needs an entry for each of the three matches because the test indexes
// it without a size check.
struct ThresholdCase {
  const char* name;
  double median;
  std::vector<double> dispgrad;
  std::vector<bool> drawn;  // per match of thresholdMatches
};

// Prints the case by its name instead of its raw bytes.
void PrintTo(const ThresholdCase& c, std::ostream* out) { *out << c.name; }

// Three matches far apart, so that each one's marks are told apart.
const std::vector<Match> thresholdMatches = {Match({6, 6}, {6, 6}), Match({30, 20}, {30, 20}),
                                             Match({50, 40}, {50, 40})};

// Every ordered comparison with NaN is false, so a "below the threshold" test fails whether NaN
// stands on its left or its right.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The pixels of picture that differ from the grey pair shown in colour.
cv::Mat changedPixels(const cv::Mat& picture, const cv::Mat& first, const cv::Mat& second) {
  // The 1 x 3 matrix of ones adds the three channel differences into one channel. The 8-bit sum
  // saturates, so 200 + 100 becomes 255 and cannot wrap round to zero. The result is a mask, 255
  // where any channel differs and 0 elsewhere.
  cv::Mat bareColour;
  cv::cvtColor(sideBySide(first, second), bareColour, cv::COLOR_GRAY2BGR);
  cv::Mat difference;
  cv::absdiff(picture, bareColour, difference);
  cv::Mat changed;
  cv::transform(difference, changed, cv::Matx13f(1, 1, 1));
  return changed > 0;
}

// Counts changed pixels in a square of side 2 * radius + 1. Radius 5 around (65, 45) covers
// columns 60 to 70 and rows 40 to 50. The square is cut to the picture first, because taking a
// region that reaches outside a matrix throws.
int changedWithin(const cv::Mat& changed, cv::Point centre, int radius) {
  const cv::Rect around(centre.x - radius, centre.y - radius, 2 * radius + 1, 2 * radius + 1);
  return cv::countNonZero(changed(around & cv::Rect(0, 0, changed.cols, changed.rows)));
}

}  // namespace

class ComposePairTest : public testing::TestWithParam<CompositionCase> {};

// The regions are read straight from the picture rather than compared with sideBySide. Size and
// type are asserted first, since a picture that is too small would make the region expressions
// throw.
TEST_P(ComposePairTest, PlacesBothImagesFromRowZeroAndBlacksTheStripBelowTheShorter) {
  const cv::Mat first = texturedImage(GetParam().first.height, GetParam().first.width, 1);
  const cv::Mat second = texturedImage(GetParam().second.height, GetParam().second.width, 2);

  const cv::Mat picture = composePair(first, second);

  ASSERT_EQ(picture.type(), CV_8UC1);
  ASSERT_EQ(picture.rows, std::max(first.rows, second.rows));
  ASSERT_EQ(picture.cols, first.cols + second.cols);
  EXPECT_TRUE(samePixels(picture(cv::Rect(0, 0, first.cols, first.rows)), first));
  EXPECT_TRUE(samePixels(picture(cv::Rect(first.cols, 0, second.cols, second.rows)), second));
  // For the image that is as high as the picture this strip has zero rows and counts as zero. With
  // 40 x 30 beside 20 x 50, the strip below the first is 40 x 20 and the one below the second is
  // empty.
  const cv::Mat belowFirst = picture(cv::Rect(0, first.rows, first.cols, picture.rows - first.rows));
  const cv::Mat belowSecond = picture(cv::Rect(first.cols, second.rows, second.cols, picture.rows - second.rows));
  EXPECT_EQ(cv::countNonZero(belowFirst), 0);
  EXPECT_EQ(cv::countNonZero(belowSecond), 0);
  // The picture must own its pixels, so that drawing marks on it cannot change the input image.
  EXPECT_NE(picture.data, first.data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComposePairTest,
                         testing::Values(CompositionCase{{40, 30}, {40, 30}},  // equal: fully covered
                                         CompositionCase{{40, 30}, {20, 50}},  // second taller
                                         CompositionCase{{25, 60}, {35, 10}},  // first taller
                                         CompositionCase{{1, 1}, {1, 1}}));

// Covers an empty image on the left, on the right and on both sides. The real image differs from
// the placeholder in size, so the black strip is part of the comparison too.
TEST(ComposePair, ShowsThePlaceholderForAnEmptyImage) {
  const cv::Mat second = texturedImage(30, 40, 2);

  const cv::Mat emptyFirst = composePair(cv::Mat(), second);
  EXPECT_TRUE(samePixels(emptyFirst, sideBySide(placeholder, second)));

  const cv::Mat emptySecond = composePair(second, cv::Mat());
  EXPECT_TRUE(samePixels(emptySecond, sideBySide(second, placeholder)));

  const cv::Mat bothEmpty = composePair(cv::Mat(), cv::Mat());
  // Two placeholders are equally high, so no black strip appears and the whole picture is a single
  // grey.
  EXPECT_EQ(bothEmpty.size(), cv::Size(2 * placeholderWidth, placeholderHeight));
  EXPECT_TRUE(allPixelsEqual(bothEmpty, placeholderGrey));
}

class MarkIntensityTest : public testing::TestWithParam<int> {};

// The parameter is the grey of the marks. The marked picture has to equal the redrawn one, and the
// input has to keep its pixels and its own buffer.
TEST_P(MarkIntensityTest, KeypointMarksAreCirclesOnACopyOfTheImage) {
  const int grey = GetParam();
  const cv::Mat image = texturedImage(30, 40, 3);
  // Copying a cv::Mat shares its pixels. Without clone the later comparison would hold even if the
  // image had been drawn on.
  const cv::Mat original = image.clone();
  // 12.5 and 13.5 check that the rounding is OpenCV's own.
  const std::vector<cv::KeyPoint> keypoints = {{cv::Point2f(10.4f, 12.6f), 3}, {cv::Point2f(12.5f, 13.5f), 3},
                                               {cv::Point2f(38.f, 2.f), 3}};

  cv::Mat marked;
  drawKeypointMarks(image, keypoints, marked, grey);

  cv::Mat expected = image.clone();
  // Converting to cv::Point rounds halves to the even number: (10.4, 12.6) becomes (10, 13) and
  // (12.5, 13.5) becomes (12, 14). The circle at (38, 2) spans columns 34 to 42 and rows -2 to 6,
  // so it is also clipped at the right and top edges.
  for (const cv::KeyPoint& keypoint : keypoints) circleAt(expected, cv::Point(keypoint.pt), grey);
  EXPECT_TRUE(samePixels(marked, expected));
  EXPECT_TRUE(samePixels(image, original));
  EXPECT_NE(marked.data, image.data);
  // at takes the row before the column. This pixel lies three columns right of and one row above
  // (12, 14), the rounded centre of the second keypoint.
  EXPECT_EQ(marked.at<uchar>(13, 15), grey);  // on the first circle's rim
}

// The match ends at (5.2, 6.7) in the first image and (30.5, 20) in the second, whose x gains the
// first image's 40 columns on the composed picture.
TEST_P(MarkIntensityTest, CorrespondenceIsTwoCirclesAndALineOnTheComposedPicture) {
  const int grey = GetParam();
  const cv::Mat first = texturedImage(30, 40, 4);
  const cv::Mat second = texturedImage(30, 40, 5);
  const Match match(cv::Point2f(5.2f, 6.7f), cv::Point2f(30.5f, 20.f));

  const cv::Mat picture = allMatchesPicture(first, second, {match}, grey);

  cv::Mat expected = sideBySide(first, second);
  const cv::Point p1(5, 7);
  const cv::Point p2(70, 20);  // 30.5 + 40 rounds to the even 70
  circleAt(expected, p1, grey);
  circleAt(expected, p2, grey);
  // The line joins the two centres, so it also crosses the inside of both circles. All parts share
  // one grey, so the order of drawing does not show.
  cv::line(expected, p1, p2, cv::Scalar(grey, grey, grey, 0), 1, cv::LINE_8, 0);
  EXPECT_TRUE(samePixels(picture, expected));
  // The line falls 13 rows over 65 columns and is already on row 8 at column 9, so this pixel
  // comes from the circle alone.
  EXPECT_EQ(picture.at<uchar>(7, 9), grey);  // on the first circle's rim
}

// Both ends of the 8-bit range and a value between them; each runs both tests above.
INSTANTIATE_TEST_SUITE_P(Greys, MarkIntensityTest, testing::Values(0, 255, 100));

// Marks are drawn on each image before the halves are joined. The keypoint (45, 15) lies beyond
// the first image's 40 columns, and its circle must not turn up in the second half, which
// firstMarked beside the bare second image checks.
TEST(KeypointsPicture, EmptyKeypointListLeavesThatHalfUnmarked) {
  const cv::Mat first = texturedImage(30, 40, 6);
  const cv::Mat second = texturedImage(20, 50, 7);
  const std::vector<cv::KeyPoint> keypoints = {{cv::Point2f(10.f, 10.f), 3}, {cv::Point2f(45.f, 15.f), 3}};

  const cv::Mat secondBare = keypointsPicture(first, keypoints, second, {}, 255);
  const cv::Mat firstBare = keypointsPicture(first, {}, second, keypoints, 255);

  cv::Mat firstMarked;
  cv::Mat secondMarked;
  drawKeypointMarks(first, keypoints, firstMarked, 255);
  drawKeypointMarks(second, keypoints, secondMarked, 255);
  EXPECT_TRUE(samePixels(secondBare, sideBySide(firstMarked, second)));
  EXPECT_TRUE(samePixels(firstBare, sideBySide(first, secondMarked)));
}

TEST(MarkNearTheRightEdgeOfTheFirstImage, ReachesIntoTheSecondInMatchesButIsClippedInKeypoints) {
  const cv::Mat first = texturedImage(30, 40, 8);
  const cv::Mat second = texturedImage(30, 40, 9);
  // x = w1 - 3: the circle spans columns 33 to 41. The match runs down and
  // to the right, so its line leaves the circle's rim at (41, 5) untouched.
  const cv::Point2f nearEdge(37.f, 5.f);
  const cv::Point2f farBelow(20.f, 25.f);

  // Matches are drawn on the composed picture, so column 41 is column 1 of the second image and is
  // still marked. Keypoints are drawn on the single image, which ends at column 39.
  const cv::Mat matchesView = allMatchesPicture(first, second, {Match(nearEdge, farBelow)}, 255);
  const cv::Mat keypointsView = keypointsPicture(first, {{nearEdge, 3}}, second, {}, 255);

  EXPECT_EQ(matchesView.at<uchar>(5, 41), 255);
  EXPECT_EQ(keypointsView.at<uchar>(5, 33), 255);
  // The whole second half has to be untouched, not just the pixel the match view marks.
  EXPECT_TRUE(samePixels(keypointsView(cv::Rect(40, 0, 40, 30)), second));
}

// The second image is taller here, so the black strip has to survive as well. The filtered view
// gets an empty value list along with the empty matches.
TEST(MatchesPictures, EmptyMatchesShowTheBarePair) {
  const cv::Mat first = texturedImage(30, 40, 10);
  const cv::Mat second = texturedImage(50, 20, 11);
  const cv::Mat bare = pairPicture(first, second);

  EXPECT_TRUE(samePixels(allMatchesPicture(first, second, {}, 255), bare));
  EXPECT_TRUE(samePixels(filteredMatchesPicture(first, second, {}, {}, 1.0, 2.0, 255), bare));
}

class FilteredThresholdTest : public testing::TestWithParam<ThresholdCase> {};

// The expected picture is allMatchesPicture over the matches marked as drawn, so this test
// isolates the selection and leaves the drawing to the tests above. The three lines run level on
// rows 6, 20 and 40 and the circles reach 4 rows from them, so no match hides another.
TEST_P(FilteredThresholdTest, DrawsExactlyTheMatchesStrictlyBelowMedianTimesFactor) {
  const ThresholdCase& c = GetParam();
  const double dispGradFactor = 2.0;
  const cv::Mat first = texturedImage(50, 60, 12);
  const cv::Mat second = texturedImage(50, 60, 13);

  const cv::Mat picture =
      filteredMatchesPicture(first, second, thresholdMatches, c.dispgrad, c.median, dispGradFactor, 255);

  std::vector<Match> drawn;
  for (size_t i = 0; i < thresholdMatches.size(); ++i) {
    if (c.drawn[i]) drawn.push_back(thresholdMatches[i]);
  }
  EXPECT_TRUE(samePixels(picture, allMatchesPicture(first, second, drawn, 255)));
}

// The factor is 2. Median 1 gives the threshold 2.0, which 1.999999 passes and 2.0 does not;
// median 0 gives 0, which only -1 passes; 1e30 gives 2e30, which 999999 passes. In the last case
// the second and third match have no value. Names become part of the test name, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilteredThresholdTest,
    testing::Values(ThresholdCase{"EqualToTheProductIsNotDrawn", 1.0, {1.999999, 2.0, 2.000001}, {true, false, false}},
                    ThresholdCase{"ZeroProductDrawsNoValueOfZeroOrMore", 0.0, {0.0, 5.0, -1.0}, {false, false, true}},
                    ThresholdCase{"ReplacementMedianDrawsRejectedButNeverNaN", 1e30, {999999, 3.0, notANumber},
                                  {true, true, false}},
                    ThresholdCase{"NaNMedianDrawsNothing", notANumber, {0.0, 1.0, 2.0}, {false, false, false}},
                    ThresholdCase{"MatchesWithoutAValueAreNotDrawn", 1e30, {1.0}, {true, false, false}}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

// Each point serves once as the first and once as the second end, giving ten matches from five
// points. Only the picture size is checked, which says that every view returned without throwing
// and did not grow to fit the points.
TEST(AllViews, PointsFarOutsideThePictureAreClippedWithoutFailing) {
  const cv::Mat first = texturedImage(30, 40, 14);
  const cv::Mat second = texturedImage(30, 40, 15);
  const float huge = 1e30f;
  const float inf = std::numeric_limits<float>::infinity();
  // A float of its own, hiding the double above, because a non-constant double inside the braces
  // of a Point2f would be a narrowing conversion and not compile.
  const float notANumber = std::numeric_limits<float>::quiet_NaN();
  const std::vector<cv::Point2f> points = {{-1e6f, 10.f}, {10.f, 1e9f}, {huge, -huge}, {inf, 5.f}, {notANumber, 5.f}};
  std::vector<Match> matches;
  std::vector<cv::KeyPoint> keypoints;
  for (const cv::Point2f& point : points) {
    matches.emplace_back(point, cv::Point2f(10.f, 10.f));
    matches.emplace_back(cv::Point2f(10.f, 10.f), point);
    keypoints.emplace_back(point, 3.f);
  }
  // Zero lies below the threshold 1.0 * 2.0, so the filtered view draws every one of these matches
  // too.
  const std::vector<double> dispgrad(matches.size(), 0.0);

  EXPECT_EQ(allMatchesPicture(first, second, matches, 255).size(), cv::Size(80, 30));
  EXPECT_EQ(filteredMatchesPicture(first, second, matches, dispgrad, 1.0, 2.0, 255).size(), cv::Size(80, 30));
  EXPECT_EQ(keypointsPicture(first, keypoints, second, keypoints, 255).size(), cv::Size(80, 30));
  EXPECT_EQ(flannMatchesPicture(first, keypoints, second, keypoints, {}).size(), cv::Size(80, 30));
}

// Calling each view twice with the same arguments shows up state carried from one drawing to the
// next. The copies taken beforehand show up drawing on the inputs.
TEST(AllViews, RepeatedViewsDrawTheSameAndLeaveTheirInputsAlone) {
  const cv::Mat first = texturedImage(30, 40, 16);
  const cv::Mat second = texturedImage(30, 40, 17);
  const cv::Mat firstBefore = first.clone();
  const cv::Mat secondBefore = second.clone();
  const std::vector<cv::KeyPoint> keypoints = {{cv::Point2f(10.f, 10.f), 3}};
  const std::vector<Match> matches = {Match({10, 10}, {20, 5})};
  const std::vector<double> dispgrad = {1.0};

  EXPECT_TRUE(samePixels(pairPicture(first, second), pairPicture(first, second)));
  EXPECT_TRUE(samePixels(keypointsPicture(first, keypoints, second, keypoints, 200),
                         keypointsPicture(first, keypoints, second, keypoints, 200)));
  EXPECT_TRUE(samePixels(allMatchesPicture(first, second, matches, 200),
                         allMatchesPicture(first, second, matches, 200)));
  EXPECT_TRUE(samePixels(filteredMatchesPicture(first, second, matches, dispgrad, 1.0, 2.0, 200),
                         filteredMatchesPicture(first, second, matches, dispgrad, 1.0, 2.0, 200)));
  EXPECT_TRUE(samePixels(first, firstBefore));
  EXPECT_TRUE(samePixels(second, secondBefore));
}

// Checks both that each keypoint left a mark and that nothing lies outside the marks, without
// relying on the colours.
TEST(FlannMatchesPicture, WithoutMatchesShowsThePairInColourWithKeypointsOnly) {
  const cv::Mat first = texturedImage(40, 50, 18);
  const cv::Mat second = texturedImage(60, 30, 19);
  const std::vector<cv::KeyPoint> keypoints1 = {{cv::Point2f(10.f, 10.f), 3}, {cv::Point2f(40.f, 30.f), 3}};
  const std::vector<cv::KeyPoint> keypoints2 = {{cv::Point2f(15.f, 45.f), 3}};
  // The keypoint colours are drawn from OpenCV's global generator. A fixed state gives the same
  // colours in every run.
  cv::theRNG().state = 42;

  const cv::Mat picture = flannMatchesPicture(first, keypoints1, second, keypoints2, {});

  ASSERT_EQ(picture.type(), CV_8UC3);
  ASSERT_EQ(picture.size(), cv::Size(80, 60));
  const cv::Mat changed = changedPixels(picture, first, second);
  // A keypoint is a small circle around its centre (anti-aliased, so a
  // pixel wider than its radius of 3); nothing else is drawn.
  const int markReach = 5;
  // The third centre is (15, 45) shifted by the first image's 50 columns.
  const std::vector<cv::Point> centres = {{10, 10}, {40, 30}, {65, 45}};
  int changedNearKeypoints = 0;
  for (const cv::Point& centre : centres) {
    const int near = changedWithin(changed, centre, markReach);
    EXPECT_GT(near, 0) << centre;
    changedNearKeypoints += near;
  }
  // The three squares do not overlap, so no pixel is counted twice and equal totals mean that
  // nothing changed outside them.
  EXPECT_EQ(cv::countNonZero(changed), changedNearKeypoints);
}

TEST(FlannMatchesPicture, DrawsALineForEveryMatch) {
  const cv::Mat first = texturedImage(40, 50, 20);
  const cv::Mat second = texturedImage(40, 50, 21);
  const std::vector<cv::KeyPoint> keypoints1 = {{cv::Point2f(10.f, 10.f), 3}};
  const std::vector<cv::KeyPoint> keypoints2 = {{cv::Point2f(30.f, 30.f), 3}};
  cv::theRNG().state = 42;

  const cv::Mat picture = flannMatchesPicture(first, keypoints1, second, keypoints2, {cv::DMatch(0, 0, 1.f)});

  const cv::Mat changed = changedPixels(picture, first, second);
  // The 3 x 3 square allows for the rounding of the line. Both keypoints are 35 columns away, so
  // their circles cannot cause the change.
  EXPECT_GT(changedWithin(changed, cv::Point(45, 20), 1), 0);  // midway between (10, 10) and (80, 30)
}

// The view is in colour, so the placeholder's grey has to stand in all three channels. With both
// images empty, it is only required not to throw.
TEST(FlannMatchesPicture, ShowsThePlaceholderForAnEmptyImage) {
  const cv::Mat second = texturedImage(30, 40, 22);
  const std::vector<cv::KeyPoint> keypoints2 = {{cv::Point2f(20.f, 15.f), 3}};

  const cv::Mat picture = flannMatchesPicture(cv::Mat(), {}, second, keypoints2, {});

  ASSERT_EQ(picture.type(), CV_8UC3);
  ASSERT_EQ(picture.size(), cv::Size(placeholderWidth + 40, placeholderHeight));
  EXPECT_TRUE(allPixelsEqual(picture(cv::Rect(0, 0, placeholderWidth, placeholderHeight)), placeholderGrey));
  EXPECT_NO_THROW(flannMatchesPicture(cv::Mat(), {}, cv::Mat(), {}, {}));
}

// The grey views have to agree on one picture for an empty first image, the same one composePair
// gives.
TEST(AllViews, EveryViewShowsThePlaceholderForAnEmptyImage) {
  const cv::Mat second = texturedImage(30, 40, 23);
  const cv::Mat expected = sideBySide(placeholder, second);
  const cv::Mat empty;

  EXPECT_TRUE(samePixels(pairPicture(empty, second), expected));
  EXPECT_TRUE(samePixels(keypointsPicture(empty, {}, second, {}, 255), expected));
  EXPECT_TRUE(samePixels(allMatchesPicture(empty, second, {}, 255), expected));
  EXPECT_TRUE(samePixels(filteredMatchesPicture(empty, second, {}, {}, 1.0, 2.0, 255), expected));

  // Marks of the second image still land on it, right of the placeholder.
  const cv::Mat marked = allMatchesPicture(empty, second, {Match({10, 200}, {20, 15})}, 255);
  // The mark's centre is at column placeholderWidth + 20 and this is its right rim, 4 further on.
  // The line arrives from the left and ends at the centre, so it does not touch this pixel.
  EXPECT_EQ(marked.at<uchar>(15, placeholderWidth + 24), 255);
}

namespace {

// Marks are copied from one drawn circle; they must be cv::circle's own
// pixels at every weight, inside the picture, at its border and across it.
// Exact on every machine: circles with whole-pixel centres are drawn in
// integer arithmetic.
class HeavyMarks : public testing::TestWithParam<int> {};

TEST_P(HeavyMarks, AreOpenCVsOwnCirclesEverywhere) {
  const int weight = GetParam();
  const cv::Mat image = texturedImage(150, 200, 4);
  // Seeded with the weight, so each weight has its own points and gets the same ones in every run.
  cv::RNG random(weight);
  std::vector<cv::KeyPoint> keypoints;
  for (int i = 0; i < 300; ++i) {
    // Centres lie up to 30 pixels outside the 200 x 150 image on each side, so that circles fall
    // inside, across the border and beyond it.
    keypoints.emplace_back(cv::Point2f(random.uniform(-30.f, 230.f), random.uniform(-30.f, 180.f)), 3.f);
  }
  cv::Mat marked;
  drawKeypointMarks(image, keypoints, marked, 200, weight);
  cv::Mat expected = image.clone();
  for (const cv::KeyPoint& keypoint : keypoints) {
    cv::circle(expected, cv::Point(keypoint.pt), markRadius * weight, cv::Scalar(200), markThickness * weight,
               markLineType, markShift);
  }
  EXPECT_TRUE(samePixels(marked, expected));

  // In colour, on the two-colour view's correspondences.
  std::vector<Match> matches;
  std::vector<bool> blue;
  // Neighbouring keypoints become the two ends of a match, 150 in all. i runs over even numbers,
  // so i % 4 == 0 makes every other match blue, 75 of each colour.
  for (std::size_t i = 0; i + 1 < keypoints.size(); i += 2) {
    matches.push_back({keypoints[i].pt, keypoints[i + 1].pt});
    blue.push_back(i % 4 == 0);
  }
  const cv::Mat coloured = twoColourMatchesPicture(image, image, matches, blue, weight);
  cv::Mat grey = composePair(image, image);
  cv::Mat colourExpected;
  cv::cvtColor(grey, colourExpected, cv::COLOR_GRAY2BGR);
  // Rejected matches are drawn first and passing ones over them. The order matters wherever the
  // colours cross, because the comparison is exact; within one colour it cannot show.
  for (const bool drawBlue : {false, true}) {
    for (std::size_t i = 0; i < matches.size(); ++i) {
      if (blue[i] != drawBlue) continue;
      const cv::Scalar colour = drawBlue ? passingMatchColour : rejectedMatchColour;
      // The width is added before the point is rounded to whole pixels, as one float sum.
      const cv::Point p1(matches[i].pt1), p2(cv::Point2f(matches[i].pt2.x + image.cols, matches[i].pt2.y));
      for (const cv::Point& end : {p1, p2}) {
        cv::circle(colourExpected, end, markRadius * weight, colour, markThickness * weight, markLineType, markShift);
      }
      cv::line(colourExpected, p1, p2, colour, markThickness * weight, markLineType, markShift);
    }
  }
  EXPECT_TRUE(samePixels(coloured, colourExpected));
}

INSTANTIATE_TEST_SUITE_P(Weights, HeavyMarks, testing::Values(1, 2, 3, 4));

}  // namespace
