// The window's additions to the views: heavier marks for a shrunk picture,
// the colour mode's 'f' picture and the seam between the two images.
#include <gtest/gtest.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "views/correspondence_pictures.h"
#include "views/window_picture.h"
#include "views/test_pictures.h"

namespace {

bool isColour(const cv::Mat& picture, cv::Point at, const cv::Scalar& colour) {
  const cv::Vec3b pixel = picture.at<cv::Vec3b>(at);
  return pixel == cv::Vec3b(static_cast<uchar>(colour[0]), static_cast<uchar>(colour[1]),
                            static_cast<uchar>(colour[2]));
}

TEST(MarkWeight, HeavierMarksGrowRadiusAndLineTogether) {
  const cv::Mat first = texturedImage(60, 80, 1);
  const cv::Mat second = texturedImage(60, 80, 2);
  const Match match({20, 30}, {50, 30});

  const cv::Mat heavy = allMatchesPicture(first, second, {match}, 255, 3);

  // Radius 12, three pixels wide: the rim is white 12 left of the centre,
  // the old radius of 4 lies inside the circle and stays untouched off the line.
  EXPECT_EQ(heavy.at<uchar>(30, 8), 255);
  EXPECT_EQ(heavy.at<uchar>(26, 20), first.at<uchar>(26, 20));
  // The line is three rows thick midway.
  for (int row : {29, 30, 31}) EXPECT_EQ(heavy.at<uchar>(row, 80), 255) << row;
  EXPECT_TRUE(samePixels(allMatchesPicture(first, second, {match}, 255, 1),
                         allMatchesPicture(first, second, {match}, 255)));
}

TEST(MatchesByFilterPicture, DrawsPassingBlueAndRejectedOrangeOnTheGreyPair) {
  const cv::Mat first = texturedImage(50, 60, 3);
  const cv::Mat second = texturedImage(50, 60, 4);
  // Threshold 2: the first passes, the second is rejected, the third has no value.
  const std::vector<Match> matches = {Match({10, 10}, {10, 10}), Match({30, 25}, {30, 25}), Match({45, 40}, {45, 40})};
  const std::vector<double> dispgrad = {1.0, 3.0};

  const cv::Mat picture = matchesByFilterPicture(first, second, matches, dispgrad, 1.0, 2.0);

  ASSERT_EQ(picture.type(), CV_8UC3);
  ASSERT_EQ(picture.size(), cv::Size(120, 50));
  EXPECT_TRUE(isColour(picture, {10 + 4, 10}, passingMatchColour));
  EXPECT_TRUE(isColour(picture, {30 + 4, 25}, rejectedMatchColour));
  EXPECT_TRUE(isColour(picture, {45 + 4, 40}, rejectedMatchColour));
  // Where nothing is drawn, the pair shows in grey.
  const cv::Vec3b untouched = picture.at<cv::Vec3b>(45, 5);
  EXPECT_EQ(untouched, cv::Vec3b::all(first.at<uchar>(45, 5)));
  // The passing marks are exactly those of the 'd' view.
  cv::Mat passingMask;
  cv::inRange(picture, passingMatchColour, passingMatchColour, passingMask);
  cv::Mat filteredMask;
  cv::Mat blank = cv::Mat::zeros(50, 60, CV_8UC1);
  cv::compare(filteredMatchesPicture(blank, blank, matches, dispgrad, 1.0, 2.0, 255), 255, filteredMask, cv::CMP_EQ);
  EXPECT_EQ(cv::countNonZero(passingMask != filteredMask), 0);
}

TEST(MatchesByFilterPicture, PassingMarksStayOnTopWhereTheyCrossRejectedOnes) {
  const cv::Mat first = texturedImage(50, 60, 5);
  const cv::Mat second = texturedImage(50, 60, 6);
  // Both lines run through (60, 25) of the picture.
  const std::vector<Match> matches = {Match({20, 25}, {40, 25}), Match({60 - 40, 5}, {40, 45})};
  for (const std::vector<double>& dispgrad : {std::vector<double>{1.0, 3.0}, std::vector<double>{3.0, 1.0}}) {
    const cv::Mat picture = matchesByFilterPicture(first, second, matches, dispgrad, 1.0, 2.0);
    EXPECT_TRUE(isColour(picture, {60, 25}, passingMatchColour)) << dispgrad[0];
  }
}

struct SeamCase {
  int seamColumn;
  int weight;
  int firstSeamColumn;  // -1: no seam
  int seamWidth;
};

void PrintTo(const SeamCase& c, std::ostream* out) { *out << "at " << c.seamColumn << " weight " << c.weight; }

class Seam : public testing::TestWithParam<SeamCase> {};

TEST_P(Seam, CoversExactlyItsColumnsOfAColourCopy) {
  const SeamCase& c = GetParam();
  const cv::Mat picture = texturedImage(20, 30, 7);
  const cv::Mat before = picture.clone();

  cv::Mat shown;
  copyWithSeam(picture, c.seamColumn, c.weight, shown);

  ASSERT_EQ(shown.type(), CV_8UC3);
  ASSERT_EQ(shown.size(), picture.size());
  EXPECT_TRUE(samePixels(picture, before));
  for (int column = 0; column < picture.cols; ++column) {
    const bool inSeam = c.firstSeamColumn >= 0 && column >= c.firstSeamColumn && column < c.firstSeamColumn + c.seamWidth;
    for (int row : {0, 19}) {
      const cv::Vec3b pixel = shown.at<cv::Vec3b>(row, column);
      if (inSeam) {
        EXPECT_TRUE(isColour(shown, {column, row}, seamColour)) << column;
      } else {
        EXPECT_EQ(pixel, cv::Vec3b::all(picture.at<uchar>(row, column))) << column;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, Seam,
                         testing::Values(SeamCase{12, 1, 12, 1}, SeamCase{12, 2, 11, 2}, SeamCase{12, 3, 11, 3},
                                         SeamCase{1, 4, 0, 4}, SeamCase{29, 4, 27, 3}, SeamCase{0, 1, -1, 0},
                                         SeamCase{30, 1, -1, 0}));

TEST(Seam, AColourPictureKeepsItsColours) {
  cv::Mat picture(10, 20, CV_8UC3, cv::Scalar(1, 2, 3));
  cv::Mat shown;
  copyWithSeam(picture, 10, 1, shown);
  EXPECT_TRUE(isColour(shown, {10, 5}, seamColour));
  EXPECT_EQ(shown.at<cv::Vec3b>(5, 9), cv::Vec3b(1, 2, 3));
  EXPECT_EQ(picture.at<cv::Vec3b>(5, 10), cv::Vec3b(1, 2, 3));
}

TEST(Seam, IsDrawnIntoThePartOfACanvasGiven) {
  const cv::Mat picture = texturedImage(20, 30, 7);
  cv::Mat canvas(40, 50, CV_8UC3, cv::Scalar(9, 9, 9));
  cv::Mat part = canvas(cv::Rect(10, 5, 30, 20));
  copyWithSeam(picture, 12, 1, part);
  EXPECT_EQ(part.data, canvas.ptr(5, 10));  // drawn in place, not into a copy
  EXPECT_TRUE(isColour(canvas, {22, 10}, seamColour));
  EXPECT_EQ(canvas.at<cv::Vec3b>(10, 21), cv::Vec3b::all(picture.at<uchar>(5, 11)));
  EXPECT_EQ(canvas.at<cv::Vec3b>(4, 10), cv::Vec3b(9, 9, 9));
}

}  // namespace
