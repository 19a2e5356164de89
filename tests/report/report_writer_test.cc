/*
 * Tests the CSV text of a report and the replacement of its folder on disk. The CSV tests build
 * judgements in memory or parse them from a landmark text, pass them through the summary step
 * where figures are needed, and compare the result with literal records, so column order, number
 * format and line endings are all fixed here. The folder tests fill a temporary folder, call the
 * writer and compare a snapshot of the whole tree with the expected one. A change to a column or
 * to the set of report file names therefore has to be made here too.
 */
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include "report/results_file_reader.h"
#include "report/report_test_folder.h"

namespace fs = std::filesystem;

namespace {

// Ends every record with CRLF, the last one included, so a comparison with this text also fails on
// a bare newline or a missing final line ending.
std::string records(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The parsed text has blocks for HARRIS and KLT only, which is why SIFT and SURF come out as
// "missing" in the summary test.
std::vector<LandmarkJudgements> tower() {
  return {parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv")};
}

std::vector<RaterResults> towerBy(const std::string& rater) { return {raterOf(rater, tower())}; }

}  // namespace

// A comma, a double quote, a line feed or a carriage return causes quoting, and inner quotes are
// doubled. Outer spaces do not, and an empty text stays an empty field instead of becoming a pair
// of quotes.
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

// Fixes the row order: by system, then row image, then column image, as in the landmark file.
// Self-pairs such as a,a are listed as well, giving 9 rows for each judged system and none for the
// systems without a block.
TEST(JudgementsCsv, WorkedExampleGivesOneRowPerJudgement) {
  EXPECT_EQ(judgementsCsv(towerBy("r")), records({
                                        "landmark,system,row_image,column_image,answer,rater",
                                        "Tower,HARRIS,a,a,1,r",
                                        "Tower,HARRIS,a,b,0,r",
                                        "Tower,HARRIS,a,c,0,r",
                                        "Tower,HARRIS,b,a,0,r",
                                        "Tower,HARRIS,b,b,1,r",
                                        "Tower,HARRIS,b,c,1,r",
                                        "Tower,HARRIS,c,a,0,r",
                                        "Tower,HARRIS,c,b,0,r",
                                        "Tower,HARRIS,c,c,1,r",
                                        "Tower,KLT,a,a,1,r",
                                        "Tower,KLT,a,b,1,r",
                                        "Tower,KLT,a,c,0,r",
                                        "Tower,KLT,b,a,1,r",
                                        "Tower,KLT,b,b,1,r",
                                        "Tower,KLT,b,c,0,r",
                                        "Tower,KLT,c,a,0,r",
                                        "Tower,KLT,c,b,0,r",
                                        "Tower,KLT,c,c,1,r",
                                    }));
}

TEST(JudgementsCsv, QuotesLandmarkAndImageNames) {
  // A landmark name comes from a file name and may hold a comma; an image
  // name may hold a double quote.
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile("SURF,\"big\" one\n\"big\" one,0,\n", "Notre-Dame, Paris", "x.csv")};
  // Each name is quoted separately: "big" one has its two quotes doubled and is then enclosed,
  // which gives three quotes at the start and two after the word. The rater name needs the same
  // treatment, as it too can hold a comma.
  EXPECT_EQ(judgementsCsv({raterOf("Ann, senior", landmarks)}),
            records({"landmark,system,row_image,column_image,answer,rater",
                     "\"Notre-Dame, Paris\",SURF,\"\"\"big\"\" one\",\"\"\"big\"\" one\",0,"
                     "\"Ann, senior\""}));
}

TEST(JudgementsCsv, LeavesOutUnjudgedCellsAndListsEveryRater) {
  LandmarkJudgements partial;
  partial.name = "P";
  partial.imageNames = {"a", "b"};
  // Key 1 is written as KLT. Of the four cells only a,a and b,b hold answers, so each rater
  // contributes two rows, with all of x's before y's.
  partial.answers[1] = answersOf({"1.", ".0"});
  EXPECT_EQ(judgementsCsv({raterOf("x", {partial}), raterOf("y", {partial})}),
            records({"landmark,system,row_image,column_image,answer,rater", "P,KLT,a,a,1,x",
                     "P,KLT,b,b,0,x", "P,KLT,a,a,1,y", "P,KLT,b,b,0,y"}));
}

// Traced for HARRIS: 4 of 9 cells match, and without the diagonal 1 of 6. Of the three mirrored
// pairs, a/b and a/c agree while b,c is 1 and c,b is 0, hence a symmetry of 2/3. Cluster
// intervals, resamples and seed appear only in the "all landmarks" rows, since resampling runs
// over landmarks. A missing system keeps its 9 total pairs and leaves its shares empty, so it
// cannot be read as a share of 0.
TEST(SummaryCsv, WorkedExampleFiguresWithIntervalsAndMissingBlocksLeftEmpty) {
  // Wilson 95% bounds: 4 of 9 [0.188779, 0.733349], 1 of 6 [0.030053,
  // 0.563503], 5 of 9 [0.266651, 0.811221], 2 of 6 [0.096771, 0.700007].
  // With a single landmark every resample is that landmark: the cluster
  // intervals shrink to the share itself.
  EXPECT_EQ(summaryCsv({{"r", summarizeJudgements(tower())}}),
            records({
                "scope,landmark,system,status,pairs_judged,pairs_matched,share,distinct_share,"
                "symmetry_agreement,pairs_total,share_wilson_low,share_wilson_high,"
                "distinct_pairs_judged,distinct_pairs_matched,distinct_share_wilson_low,"
                "distinct_share_wilson_high,macro_distinct_share,landmarks_averaged,rater,"
                "share_cluster_low,share_cluster_high,distinct_share_cluster_low,"
                "distinct_share_cluster_high,macro_distinct_share_cluster_low,"
                "macro_distinct_share_cluster_high,bootstrap_resamples,bootstrap_seed",
                "landmark,Tower,HARRIS,judged,9,4,0.444444,0.166667,0.666667,9,0.188779,0.733349,"
                "6,1,0.0300534,0.563503,,,r,,,,,,,,",
                "landmark,Tower,KLT,judged,9,5,0.555556,0.333333,1,9,0.266651,0.811221,6,2,"
                "0.0967714,0.700007,,,r,,,,,,,,",
                "landmark,Tower,SIFT,missing,,,,,,9,,,,,,,,,r,,,,,,,,",
                "landmark,Tower,SURF,missing,,,,,,9,,,,,,,,,r,,,,,,,,",
                "all landmarks,,HARRIS,judged,9,4,0.444444,0.166667,0.666667,9,0.188779,"
                "0.733349,6,1,0.0300534,0.563503,0.166667,1,r,0.444444,0.444444,0.166667,"
                "0.166667,0.166667,0.166667,2000,20121",
                "all landmarks,,KLT,judged,9,5,0.555556,0.333333,1,9,0.266651,0.811221,6,2,"
                "0.0967714,0.700007,0.333333,1,r,0.555556,0.555556,0.333333,0.333333,0.333333,"
                "0.333333,2000,20121",
                "all landmarks,,SIFT,missing,,,,,,9,,,,,,,,0,r,,,,,,,2000,20121",
                "all landmarks,,SURF,missing,,,,,,9,,,,,,,,0,r,,,,,,,2000,20121",
            }));
}

// The single self-pair counts for the plain share, 1 of 1, but leaves no distinct pair. The
// distinct counts are then written as 0, while the distinct share and the symmetry, which would
// divide by zero, stay empty.
TEST(SummaryCsv, OneImageLandmarkLeavesItsDistinctSharesEmpty) {
  const std::vector<LandmarkJudgements> landmarks = {
      parseLandmarkFile("HARRIS,a\na,1,\n", "Single", "Single.csv")};
  const std::string csv = summaryCsv({{"r", summarizeJudgements(landmarks)}});
  // The line endings on both sides make the search match a complete record, not a part of a longer
  // one.
  EXPECT_NE(csv.find("\r\nlandmark,Single,HARRIS,judged,1,1,1,,,1,0.206549,1,0,0,,,,,r,,,,,,,,\r\n"),
            std::string::npos)
      << csv;
}

TEST(AgreementAndDisagreementsCsv, WriteOneRecordPerStatisticAndPerDifference) {
  AgreementRow pair{0, "HARRIS", "Cohen's kappa", {"ann", "bob"}, {6, 0.5}, true, ShareInterval{0.25, 0.75}};
  // Neither a value nor an interval is present, so those fields stay empty, and so do both rater
  // columns although the row holds two names: the statistic covers the whole group.
  AgreementRow all{-1, "all systems", "Fleiss' kappa", {"ann", "bob"}, {12, std::nullopt}, false, std::nullopt};
  // A kappa of equal terms subtracted: a rounding remainder, written as 0.
  AgreementRow zero{1, "KLT", "Cohen's kappa", {"ann", "bob"}, {4, -2.498e-16}, true, std::nullopt};
  // The plan's resamples and seed, 500 and 7, are expected in each record, including those without
  // an interval.
  EXPECT_EQ(agreementCsv({pair, all, zero}, BootstrapPlan{500, 7}),
            records({"system,measure,rater_a,rater_b,items,value,cluster_low,cluster_high,"
                     "bootstrap_resamples,bootstrap_seed",
                     "HARRIS,Cohen's kappa,ann,bob,6,0.5,0.25,0.75,500,7",
                     "all systems,Fleiss' kappa,,,12,,,,500,7",
                     "KLT,Cohen's kappa,ann,bob,4,0,,,500,7"}));
  // Answers stand in the order of the rater names that head the last columns. The unjudged third
  // answer becomes an empty field under cy, distinct from the 0 of a mismatch.
  Disagreement difference{"Tower", 3, "SURF", "a", "b", false, {Answer::match, Answer::mismatch, Answer::unjudged}};
  Disagreement self{"Tower", 3, "SURF", "c", "c", true, {Answer::match, Answer::mismatch, Answer::match}};
  EXPECT_EQ(disagreementsCsv({"ann", "bob", "cy"}, {difference, self}),
            records({"landmark,system,row_image,column_image,self_pair,ann,bob,cy",
                     "Tower,SURF,a,b,0,1,0,", "Tower,SURF,c,c,1,1,0,1"}));
}

TEST(WriteReportFolder, ReplacesAnEarlierReportAndLeavesTheRestAlone) {
  TempFolder folder;
  folder.write("Tower.csv", towerHarrisAndKlt);
  folder.write("session.journal", "journal");
  folder.write("report/judgements.csv", "earlier");
  folder.write("report/summary.png", "an earlier version's stacked pages");
  folder.write("report/summary-page-07.png", "a page of a longer report");

  // Neither summary.png nor summary-page-07.png is among the new files, yet both must go: the
  // folder ends up with exactly the files passed in, so no stale page is left beside new figures.
  writeReportFolder(folder.path() / "report",
                    {{"judgements.csv", "new"}, {"summary.csv", "figures"}});

  // The snapshot covers the parent folder too, so a temporary file or folder left behind by the
  // writer would fail the test.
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
  EXPECT_THROW(
      writeReportFolder(folder.path() / "report", {{"summary.csv", "new"}, {"no/such.csv", ""}}),
      ReportError);
  // The valid summary.csv comes first in the list, so a writer that overwrote files in place would
  // already have changed it when the second one failed.
  EXPECT_EQ(folder.snapshot(), before);
  // The report's parent must already exist; a mistyped path is an error and does not create a
  // chain of folders.
  EXPECT_THROW(
      writeReportFolder(folder.path() / "absent" / "report", {{"summary.csv", "new"}}),
      ReportError);
  EXPECT_FALSE(fs::exists(folder.path() / "absent"));
}

// A folder, given as OUT or a results folder's own report/, is replaced
// only when it holds an earlier report.
TEST(WriteReportFolder, AFolderHoldingOtherWorkIsNotReplaced) {
  TempFolder folder;
  // One foreign file is enough for a refusal, even next to a file with a report's name.
  folder.write("paper/draft.tex", "months of work");
  folder.write("paper/summary.csv", "an earlier report");
  folder.write("report/notes.txt", "kept beside the report");
  folder.write("report/summary.pdf", "an earlier report");
  // Page names are matched by their number: "07" belongs to a report in the test above, whereas
  // "1a" does not.
  folder.write("pages/summary-page-1a.png", "not a page name");
  folder.write("file", "a file");
  folder.write("earlier/summary.pdf", "pdf");
  folder.write("earlier/agreement.csv", "kappas");
  // Taken before the refused calls and compared after all of them, but before the accepted call
  // below, which does change the tree.
  const auto before = folder.snapshot();
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"paper", ": exists and holds \"draft.tex\", which is not part of a report"},
      {"report", ": exists and holds \"notes.txt\", which is not part of a report"},
      {"pages", ": exists and holds \"summary-page-1a.png\", which is not part of a report"},
      {"file", ": exists and is not a folder"}};
  for (const auto& [name, error] : refused) {
    try {
      writeReportFolder(folder.path() / name, {{"summary.csv", "new"}});
      ADD_FAILURE() << name << " was replaced";
    } catch (const ReportError& fault) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test
      // and the message may go on after the expected part.
      EXPECT_EQ(std::string(fault.what()).rfind((folder.path() / name).string() + error, 0), 0u)
          << fault.what();
    }
  }
  EXPECT_EQ(folder.snapshot(), before);
  // This folder holds report names only, so it is replaced, and agreement.csv disappears because
  // the new report has no such file.
  writeReportFolder(folder.path() / "earlier", {{"summary.csv", "new"}});
  EXPECT_EQ(folder.read("earlier/summary.csv"), "new");
  EXPECT_FALSE(fs::exists(folder.path() / "earlier/agreement.csv"));
}
