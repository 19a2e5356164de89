/*
 * Checks the size of the drawn summary picture, the colours in it and the places of its cells.
 * Sizes come from drawing whole pictures through pictureSize. Places come from summaryPictureCell,
 * which is given the same landmarks and must agree with what drawSummaryPicture paints. The colour
 * test joins the two by reading the drawn pixels at the computed cells.
 */
#include "report/summary_picture.h"

#include <gtest/gtest.h>

#include "report/results_file_reader.h"
#include "report/report_test_folder.h"

namespace {

// A landmark whose systems all judged every pair of its images a match.
LandmarkJudgements allMatching(const std::vector<std::string>& imageNames) {
  LandmarkJudgements landmark;
  // One fixed name, so pictures differ in size through the image names and counts alone.
  landmark.name = "Square";
  landmark.imageNames = imageNames;
  const size_t n = imageNames.size();
  for (auto& answers : landmark.answers) answers = AnswerMatrix(n, std::vector<bool>(n, true));
  return landmark;
}

std::vector<std::string> numberedNames(size_t count, const std::string& stem) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// The title and the way of summarizing are the same for every call, so two sizes can be compared
// directly.
cv::Size pictureSize(const std::vector<LandmarkJudgements>& landmarks) {
  return drawSummaryPicture("run", landmarks, summarizeJudgements(landmarks)).size();
}

}  // namespace

TEST(SummaryPicture, GrowsWithTheImageCount) {
  // Starts as 0 x 0, so the first picture merely has to be non-empty.
  cv::Size previous;
  for (size_t imageCount : {3, 8, 20}) {
    const cv::Size size = pictureSize({allMatching(numberedNames(imageCount, "IMG_"))});
    EXPECT_GT(size.width, previous.width) << imageCount << " images";
    EXPECT_GT(size.height, previous.height) << imageCount << " images";
    previous = size;
  }
  // A second landmark adds its own section below the first.
  const cv::Size one = pictureSize({allMatching(numberedNames(3, "IMG_"))});
  const cv::Size two =
      pictureSize({allMatching(numberedNames(3, "IMG_")), allMatching(numberedNames(3, "IMG_"))});
  // The sections are stacked, so an equal second landmark adds height but no width.
  EXPECT_EQ(two.width, one.width);
  EXPECT_GT(two.height, one.height);
}

TEST(SummaryPicture, AnswerColoursStandAtTheCellCentres) {
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv")};
  const cv::Mat picture = drawSummaryPicture("run", landmarks, summarizeJudgements(landmarks));
  // Fatal because at<cv::Vec3b> below reads three bytes per pixel, which is right for this type
  // alone.
  ASSERT_EQ(picture.type(), CV_8UC3);
  // Indexed by system, then row, then column. The text has no SIFT or SURF block, yet their cells
  // still have a place and must show missingColour.
  const std::vector<std::string> rowsBySystem[] = {
      {"100", "011", "001"},  // HARRIS
      {"110", "110", "001"},  // KLT
      {"...", "...", "..."},  // SIFT: missing
      {"...", "...", "..."},  // SURF: missing
  };
  for (int system = 0; system < featureSystemCount; ++system) {
    for (size_t row = 0; row < 3; ++row) {
      for (size_t column = 0; column < 3; ++column) {
        const char answer = rowsBySystem[system][row][column];
        const cv::Vec3b expected = answer == '1'   ? matchColour
                                   : answer == '0' ? mismatchColour
                                                   : missingColour;
        const cv::Rect cell = summaryPictureCell(landmarks, 0, system, row, column);
        // The centre keeps away from the cell's borders. A cell at x = 40 with a width of 15 would
        // be read at x = 47.
        const cv::Point centre(cell.x + cell.width / 2, cell.y + cell.height / 2);
        EXPECT_EQ(picture.at<cv::Vec3b>(centre), expected)
            << featureSystemName(system) << " row " << row << " column " << column;
      }
    }
  }
}

TEST(SummaryPicture, LongNamesAreCutShortInsteadOfWideningTheLayout) {
  // Names of 300 and of 3000 characters are both too long, so both must be cut to the same width
  // and leave size and cells equal.
  const std::vector<LandmarkJudgements> longNames = {
      allMatching(numberedNames(4, std::string(300, 'n')))};
  const std::vector<LandmarkJudgements> longerNames = {
      allMatching(numberedNames(4, std::string(3000, 'n')))};
  EXPECT_EQ(pictureSize(longNames), pictureSize(longerNames));
  EXPECT_EQ(summaryPictureCell(longNames, 0, 3, 3, 3), summaryPictureCell(longerNames, 0, 3, 3, 3));

  LandmarkJudgements longLandmark = allMatching(numberedNames(4, "IMG_"));
  const cv::Size shortTitle = pictureSize({longLandmark});
  longLandmark.name = std::string(2000, 'L');
  EXPECT_EQ(pictureSize({longLandmark}), shortTitle);
  // Now the run title is too long as well, and the size must still be that of the short names.
  EXPECT_EQ(drawSummaryPicture(std::string(2000, 'T'), {longLandmark},
                               summarizeJudgements({longLandmark}))
                .size(),
            shortTitle);
}

TEST(SummaryPicture, CellsOfNeighbouringMatricesDoNotOverlap) {
  const std::vector<LandmarkJudgements> landmarks = {allMatching(numberedNames(2, "x")),
                                                     allMatching(numberedNames(12, "IMG_"))};
  const cv::Size size = pictureSize(landmarks);
  for (size_t landmark = 0; landmark < landmarks.size(); ++landmark) {
    // Needs at least one image: the size is unsigned, and 0 - 1 would wrap round to a huge index.
    const size_t last = landmarks[landmark].imageNames.size() - 1;
    for (int system = 0; system + 1 < featureSystemCount; ++system) {
      const cv::Rect lastCell = summaryPictureCell(landmarks, landmark, system, last, last);
      const cv::Rect nextFirstCell = summaryPictureCell(landmarks, landmark, system + 1, 0, 0);
      // br() lies one past the last pixel, so the strict comparison demands at least one free
      // pixel between neighbouring matrices.
      EXPECT_LT(lastCell.br().x, nextFirstCell.x);
    }
    const cv::Rect corner = summaryPictureCell(landmarks, landmark, 3, last, last);
    // Rect::contains leaves out the right and bottom edges. Subtracting (1, 1) gives the cell's
    // last pixel, which must lie inside the picture.
    EXPECT_TRUE(cv::Rect(cv::Point(), size).contains(corner.br() - cv::Point(1, 1)));
  }
  // Row 1 is the last row of the first landmark, which has two images. It must end above the first
  // row of the second landmark.
  EXPECT_LT(summaryPictureCell(landmarks, 0, 0, 1, 0).br().y,
            summaryPictureCell(landmarks, 1, 0, 0, 0).y);
}
