#include <gtest/gtest.h>

#include "views/correspondence_pictures.h"

namespace {

const cv::Vec3b blue(178, 114, 0);
const cv::Vec3b orange(0, 159, 230);

TEST(TwoColourMatchesPicture, TheMarkedMatchesAreBlueAndTheOthersOrange) {
  // Two black 100 x 80 images; a match at row y from (20, y) in the first
  // to (30, y) in the second draws a line through (60, y).
  const cv::Mat black = cv::Mat::zeros(80, 100, CV_8UC1);
  const std::vector<Match> matches = {Match({20, 20}, {30, 20}), Match({20, 50}, {30, 50}), Match({20, 70}, {30, 70})};
  // The third match has no mark: orange.
  const cv::Mat picture = twoColourMatchesPicture(black, black, matches, {true, false});
  ASSERT_EQ(picture.type(), CV_8UC3);
  EXPECT_EQ(picture.size(), cv::Size(200, 80));
  EXPECT_EQ(picture.at<cv::Vec3b>(20, 60), blue);
  EXPECT_EQ(picture.at<cv::Vec3b>(50, 60), orange);
  EXPECT_EQ(picture.at<cv::Vec3b>(70, 60), orange);
  // The second point is drawn in the second image: a circle around (130, y).
  EXPECT_EQ(picture.at<cv::Vec3b>(20, 130 + markRadius), blue);
  EXPECT_EQ(picture.at<cv::Vec3b>(35, 60), cv::Vec3b(0, 0, 0));
}

TEST(TwoColourMatchesPicture, BlueStaysOnTopWhereTheTwoCross) {
  const cv::Mat black = cv::Mat::zeros(80, 100, CV_8UC1);
  // The same correspondence three times, blue first or last.
  const std::vector<Match> matches(3, Match({20, 20}, {30, 20}));
  for (const std::vector<bool>& blueOnes : {std::vector<bool>{false, true, false}, std::vector<bool>{true, false, false}}) {
    EXPECT_EQ(twoColourMatchesPicture(black, black, matches, blueOnes).at<cv::Vec3b>(20, 60), blue);
  }
}

}  // namespace
