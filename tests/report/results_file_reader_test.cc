#include "report/results_file_reader.h"

#include <gtest/gtest.h>

#include "report/report_test_folder.h"

namespace {

const AnswerMatrix towerHarris = {{true, false, false}, {false, true, true}, {false, false, true}};
const AnswerMatrix towerKlt = {{true, true, false}, {true, true, false}, {false, false, true}};

std::string readError(const std::filesystem::path& folder) {
  try {
    readResultsFolder(folder);
  } catch (const ReportError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(ParseLandmarkFile, WorkedExampleGivesTwoBlocksAndTwoMissing) {
  const LandmarkJudgements tower = parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv");
  EXPECT_EQ(tower.name, "Tower");
  EXPECT_EQ(tower.imageNames, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_TRUE(tower.answers[0] && tower.answers[1]);
  EXPECT_EQ(*tower.answers[0], towerHarris);
  EXPECT_EQ(*tower.answers[1], towerKlt);
  EXPECT_FALSE(tower.answers[2]);
  EXPECT_FALSE(tower.answers[3]);
}

TEST(ParseLandmarkFile, AcceptsCrLfLineEndsAndALastLineWithoutLineEnd) {
  std::string crlf;
  for (char c : towerHarrisAndKlt) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string unterminated = towerHarrisAndKlt.substr(0, towerHarrisAndKlt.size() - 1);
  for (const std::string& text : {crlf, unterminated}) {
    const LandmarkJudgements tower = parseLandmarkFile(text, "Tower", "Tower.csv");
    ASSERT_TRUE(tower.answers[0] && tower.answers[1]);
    EXPECT_EQ(*tower.answers[0], towerHarris);
    EXPECT_EQ(*tower.answers[1], towerKlt);
  }
}

TEST(ParseLandmarkFile, OneImageBlocksHaveTwoLines) {
  const LandmarkJudgements single =
      parseLandmarkFile("HARRIS,a\na,1,\nKLT,a\na,0,\n", "Single", "Single.csv");
  EXPECT_EQ(*single.answers[0], (AnswerMatrix{{true}}));
  EXPECT_EQ(*single.answers[1], (AnswerMatrix{{false}}));
}

// a.jpg and a.png both give the image name "a": rows are matched to the
// header by position, so both rows survive.
TEST(ParseLandmarkFile, ImagesWithTheSameNameKeepTheirPlaces) {
  const LandmarkJudgements twins =
      parseLandmarkFile("HARRIS,a,a\na,1,0,\na,1,1,\n", "Twins", "Twins.csv");
  EXPECT_EQ(*twins.answers[0], (AnswerMatrix{{true, false}, {true, true}}));
}

TEST(ParseLandmarkFile, BlocksMayFollowEachOtherInAnyOrder) {
  // A block whose file could not be opened is lost, so KLT may come first.
  const LandmarkJudgements tower =
      parseLandmarkFile("SURF,a\na,1,\nKLT,a\na,0,\n", "Tower", "Tower.csv");
  EXPECT_FALSE(tower.answers[0]);
  EXPECT_EQ(*tower.answers[1], (AnswerMatrix{{false}}));
  EXPECT_FALSE(tower.answers[2]);
  EXPECT_EQ(*tower.answers[3], (AnswerMatrix{{true}}));
}

TEST(ParseLandmarkFile, EmptyFileHasEveryBlockMissing) {
  const LandmarkJudgements empty = parseLandmarkFile("", "Empty", "Empty.csv");
  EXPECT_TRUE(empty.imageNames.empty());
  for (const auto& answers : empty.answers) EXPECT_FALSE(answers);
}

TEST(ReadResultsFolder, ReadsOnlyTheLandmarkFilesInByteOrder) {
  TempFolder folder;
  folder.write("b.csv", "HARRIS,b\nb,1,\n");
  folder.write("B.csv", "HARRIS,B\nB,0,\n");
  folder.write(".csv", "HARRIS,x\nx,1,\n");  // the landmark with the empty name
  folder.write("session.journal", "not a block\n");
  folder.write("report/judgements.csv", "landmark,system,row image,column image,answer\r\n");
  folder.write("folder.csv/inside.txt", "a folder, not a landmark file");

  const std::vector<LandmarkJudgements> landmarks = readResultsFolder(folder.path());
  ASSERT_EQ(landmarks.size(), 3u);
  EXPECT_EQ(landmarks[0].name, "");
  EXPECT_EQ(landmarks[1].name, "B");
  EXPECT_EQ(landmarks[2].name, "b");
  EXPECT_EQ(landmarks[0].imageNames, std::vector<std::string>{"x"});
}

TEST(ReadResultsFolder, NamesTheFolderWhenThereIsNothingToReport) {
  TempFolder folder;
  folder.write("session.journal", "");
  folder.write("report/summary.csv", "");
  EXPECT_EQ(readError(folder.path()),
            folder.path().string() + ": no landmark file (\"<landmark>.csv\") in this folder");
  EXPECT_EQ(readError(folder.path() / "absent"),
            (folder.path() / "absent").string() + ": not a folder");
}
