/*
 * Checks the text of the summary table against hand-written expectations. Each test builds
 * landmarks, either from the text of a landmark file or field by field, and passes them through
 * summarizeJudgements and then summaryTable. The result is cut into lines, so that titles, rules
 * and rows can be addressed by index: titles at 0, a rule at 1, and the landmarks' rows from 2 on,
 * four systems to a landmark.
 */
#include "report/summary_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "report/results_file_reader.h"
#include "report/report_test_folder.h"

namespace {

// getline yields no empty string after a final line end, so the number of lines equals the number
// of rows printed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// One landmark: every resample of landmarks is Tower, so the cluster
// intervals are the share itself.
TEST(SummaryTable, WorkedExample) {
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv")};
  // The rule is as long as the title line, so a wider or narrower column changes this 167 too.
  const std::string rule(167, '-');
  // HARRIS has 4 ones in 9 cells, 44.4%. Without the diagonal 1 of 6 is left, 16.7%, and the
  // Wilson interval is that of 1 of 6. Of the three mirrored pairs only b,c and c,b differ, hence
  // 66.7% agreement.
  EXPECT_EQ(linesOf(summaryTable(summarizeJudgements(landmarks))),
            (std::vector<std::string>{
                "landmark       system  pairs judged  judged a match  share  share over distinct  "
                "Wilson 95%   cluster 95%   macro over landmarks  macro cluster 95%  symmetry agreement",
                rule,
                "Tower          HARRIS             9               4  44.4%                16.7%  "
                "[3.0, 56.4]                                                                      66.7%",
                "Tower          KLT                9               5  55.6%                33.3%  "
                "[9.7, 70.0]                                                                     100.0%",
                "Tower          SIFT         missing               -      -                    -  "
                "-            -                                -  -                                   -",
                "Tower          SURF         missing               -      -                    -  "
                "-            -                                -  -                                   -",
                rule,
                "all landmarks  HARRIS             9               4  44.4%                16.7%  "
                "[3.0, 56.4]  [16.7, 16.7]                 16.7%  [16.7, 16.7]                    66.7%",
                "all landmarks  KLT                9               5  55.6%                33.3%  "
                "[9.7, 70.0]  [33.3, 33.3]                 33.3%  [33.3, 33.3]                   100.0%",
                "all landmarks  SIFT         missing               -      -                    -  "
                "-            -                                -  -                                   -",
                "all landmarks  SURF         missing               -      -                    -  "
                "-            -                                -  -                                   -",
            }));
}

TEST(SummaryTable, BlocksInProgressShowJudgedOfTotalAndOthersTheirStatus) {
  LandmarkJudgements tower;
  tower.name = "Tower";
  tower.imageNames = {"a", "b", "c"};
  // The dots are pairs without an answer: three of nine cells are judged, all as matches.
  tower.answers[0] = answersOf({"11.", "1..", "..."});
  tower.listedInJournal = true;
  const std::vector<std::string> lines = linesOf(summaryTable(summarizeJudgements({tower})));
  ASSERT_GE(lines.size(), 4u);
  // The first 51 characters end with the column "judged a match", the first 35 with "pairs
  // judged".
  EXPECT_EQ(lines[2].substr(0, 51), "Tower          HARRIS        3 of 9               3");
  EXPECT_EQ(lines[3].substr(0, 35), "Tower          KLT      not started");
}

TEST(SummaryTable, OddLandmarkNamesKeepTheColumnsInLine) {
  // Only HARRIS has answers, yet each landmark still takes four rows, so the HARRIS rows stand at
  // 2, 6, 10 and 14.
  const std::string block = "HARRIS,a\na,1,\n";
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile(block, "", ".csv"),
      parseLandmarkFile(block, "line\nbreak", "line\nbreak.csv"),
      parseLandmarkFile(block, std::string(100, 'x'), "long.csv"),
      parseLandmarkFile(block, "Kölner Dom", "Kölner Dom.csv"),
  };
  const std::vector<std::string> lines = linesOf(summaryTable(summarizeJudgements(landmarks)));
  ASSERT_EQ(lines.size(), 2u + 16u + 1u + 4u);  // titles, rule, 16 rows, rule, 4 rows
  // A name of 100 characters is shown as 37 and three dots, 40 in all. With the gap of two, the
  // system column starts at 42 for the other names too.
  const std::string longShown = std::string(37, 'x') + "...";
  const size_t systemColumn = longShown.size() + 2;
  EXPECT_EQ(lines[2].substr(0, systemColumn + 6),
            "\"\"" + std::string(systemColumn - 2, ' ') + "HARRIS");
  // The line end in the name is shown as one question mark; printed raw, it would split the row
  // and shift the indexes below.
  EXPECT_EQ(lines[6].substr(0, systemColumn + 6),
            "line?break" + std::string(systemColumn - 10, ' ') + "HARRIS");
  EXPECT_EQ(lines[10].substr(0, systemColumn + 6), longShown + "  HARRIS");
  // "ö" takes two bytes but one column.
  EXPECT_EQ(lines[14].substr(0, systemColumn + 7),
            "Kölner Dom" + std::string(systemColumn - 10, ' ') + "HARRIS");
}
