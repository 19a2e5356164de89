#include "report/report_writer.h"

#include <gtest/gtest.h>

#include "report/results_file_reader.h"
#include "report/report_test_folder.h"

namespace fs = std::filesystem;

namespace {

std::string records(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<LandmarkJudgements> tower() {
  return {parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv")};
}

}  // namespace

TEST(CsvField, QuotesWhatWouldOtherwiseSplitTheField) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Tower", "Tower"},
      {"", ""},
      {"Notre-Dame, Paris", "\"Notre-Dame, Paris\""},
      {"say \"cheese\"", "\"say \"\"cheese\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"  spaced  ", "  spaced  "},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(csvField(text), field) << text;
}

TEST(JudgementsCsv, WorkedExampleGivesOneRowPerJudgement) {
  EXPECT_EQ(judgementsCsv(tower()), records({
                                        "landmark,system,row image,column image,answer",
                                        "Tower,HARRIS,a,a,1",
                                        "Tower,HARRIS,a,b,0",
                                        "Tower,HARRIS,a,c,0",
                                        "Tower,HARRIS,b,a,0",
                                        "Tower,HARRIS,b,b,1",
                                        "Tower,HARRIS,b,c,1",
                                        "Tower,HARRIS,c,a,0",
                                        "Tower,HARRIS,c,b,0",
                                        "Tower,HARRIS,c,c,1",
                                        "Tower,KLT,a,a,1",
                                        "Tower,KLT,a,b,1",
                                        "Tower,KLT,a,c,0",
                                        "Tower,KLT,b,a,1",
                                        "Tower,KLT,b,b,1",
                                        "Tower,KLT,b,c,0",
                                        "Tower,KLT,c,a,0",
                                        "Tower,KLT,c,b,0",
                                        "Tower,KLT,c,c,1",
                                    }));
}

TEST(JudgementsCsv, QuotesLandmarkAndImageNames) {
  // A landmark name comes from a file name and may hold a comma; an image
  // name may hold a double quote.
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile("SURF,\"big\" one\n\"big\" one,0,\n", "Notre-Dame, Paris", "x.csv")};
  EXPECT_EQ(judgementsCsv(landmarks),
            records({"landmark,system,row image,column image,answer",
                     "\"Notre-Dame, Paris\",SURF,\"\"\"big\"\" one\",\"\"\"big\"\" one\",0"}));
}

TEST(SummaryCsv, WorkedExampleFiguresWithMissingBlocksLeftEmpty) {
  EXPECT_EQ(summaryCsv(summarizeJudgements(tower())),
            records({
                "scope,landmark,system,status,pairs judged,pairs judged a match,share,"
                "share over distinct images,symmetry agreement",
                "landmark,Tower,HARRIS,judged,9,4,0.444444,0.166667,0.666667",
                "landmark,Tower,KLT,judged,9,5,0.555556,0.333333,1",
                "landmark,Tower,SIFT,missing,,,,,",
                "landmark,Tower,SURF,missing,,,,,",
                "all landmarks,,HARRIS,judged,9,4,0.444444,0.166667,0.666667",
                "all landmarks,,KLT,judged,9,5,0.555556,0.333333,1",
                "all landmarks,,SIFT,missing,,,,,",
                "all landmarks,,SURF,missing,,,,,",
            }));
}

TEST(SummaryCsv, OneImageLandmarkLeavesItsDistinctSharesEmpty) {
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile("HARRIS,a\na,1,\n", "Single", "Single.csv")};
  const std::string csv = summaryCsv(summarizeJudgements(landmarks));
  EXPECT_NE(csv.find("\r\nlandmark,Single,HARRIS,judged,1,1,1,,\r\n"), std::string::npos) << csv;
}

TEST(WriteReportFolder, ReplacesAnEarlierReportAndLeavesTheRestAlone) {
  TempFolder folder;
  folder.write("Tower.csv", towerHarrisAndKlt);
  folder.write("session.journal", "journal");
  folder.write("report/judgements.csv", "earlier");
  folder.write("report/left-over.txt", "earlier");

  writeReportFolder(folder.path(), {{"judgements.csv", "new"}, {"summary.csv", "figures"}});

  EXPECT_EQ(folder.snapshot(), (std::map<std::string, std::string>{
                                   {"Tower.csv", towerHarrisAndKlt},
                                   {"session.journal", "journal"},
                                   {"report", "<folder>"},
                                   {"report/judgements.csv", "new"},
                                   {"report/summary.csv", "figures"},
                               }));
}

TEST(WriteReportFolder, AFailedWriteKeepsTheEarlierReport) {
  TempFolder folder;
  folder.write("report/summary.csv", "earlier");
  const auto before = folder.snapshot();
  // A file name that leads into a folder that does not exist cannot be written.
  EXPECT_THROW(writeReportFolder(folder.path(), {{"summary.csv", "new"}, {"no/such.csv", ""}}),
               ReportError);
  EXPECT_EQ(folder.snapshot(), before);
  EXPECT_THROW(writeReportFolder(folder.path() / "absent", {{"summary.csv", "new"}}), ReportError);
  EXPECT_FALSE(fs::exists(folder.path() / "absent"));
}
