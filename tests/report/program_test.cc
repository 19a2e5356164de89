// Runs the built matchjudge-report as a user would and checks its exit
// status, its console output and what it leaves in the results folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <opencv2/imgcodecs.hpp>

#include "report/report_test_folder.h"

namespace {

struct ProgramRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The console output goes to a folder of its own, so that the results
// folder holds only what the program writes.
ProgramRun runReport(const std::vector<std::string>& arguments) {
  TempFolder console;
  std::string command = shellQuoted(MATCHJUDGE_BINARY_DIR "/matchjudge-report");
  for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
  command += " >" + shellQuoted((console.path() / "out").string());
  command += " 2>" + shellQuoted((console.path() / "err").string());
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = console.read("out");
  run.err = console.read("err");
  return run;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(ReportProgram, WrongArgumentCountPrintsUsageAndExitsWithTwo) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"one", "two"}}) {
    const ProgramRun run = runReport(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(contains(run.err, "usage: matchjudge-report RESULTS_FOLDER")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ReportProgram, HelpPrintsUsageAndExitsWithZero) {
  const ProgramRun run = runReport({"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(contains(run.out, "usage: matchjudge-report RESULTS_FOLDER")) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(ReportProgram, WorkedExampleWritesTheReportAndPrintsTheTable) {
  TempFolder folder;
  folder.write("Tower.csv", towerHarrisAndKlt);
  folder.write("session.journal", "journal");
  folder.write("report/left-over.txt", "from an earlier run");

  const ProgramRun run = runReport({folder.path().string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(contains(run.out, "Tower          HARRIS             9               4  44.4%"))
      << run.out;
  EXPECT_TRUE(contains(run.out, "all landmarks  SURF         missing")) << run.out;

  const auto entries = folder.snapshot();
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  EXPECT_EQ(names, (std::vector<std::string>{"Tower.csv", "report", "report/judgements.csv",
                                             "report/summary.csv", "report/summary.png",
                                             "session.journal"}));
  EXPECT_EQ(entries.at("Tower.csv"), towerHarrisAndKlt);
  EXPECT_EQ(entries.at("session.journal"), "journal");
  EXPECT_TRUE(contains(entries.at("report/judgements.csv"), "\r\nTower,KLT,b,a,1\r\n"));
  EXPECT_TRUE(
      contains(entries.at("report/summary.csv"), "\r\nlandmark,Tower,SIFT,missing,,,,,\r\n"));
  const cv::Mat picture = cv::imread((folder.path() / "report/summary.png").string());
  EXPECT_FALSE(picture.empty());
}

struct MalformedCase {
  std::string what;
  std::map<std::string, std::string> files;
  std::string error;  // part of the message, after the results folder's path
};

TEST(ReportProgram, MalformedFolderFailsAndWritesNothing) {
  const std::string harrisAbc = "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n";
  const std::vector<MalformedCase> cases = {
      {"no landmark file", {{"session.journal", "x"}}, ": no landmark file"},
      {"row with a cell too few",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nb,0,1,\nc,0,0,1,\n"}},
       "/Tower.csv:3: wrong cell count: 4 cells where the header at line 1 asks for 5"},
      {"row without its last comma",
       {{"Tower.csv", "HARRIS,a,b\na,1,0\nb,0,1,\n"}},
       "/Tower.csv:2: wrong cell count: 3 cells"},
      {"answer other than 1 or 0",
       {{"Tower.csv", "HARRIS,a,b\na,1,2,\nb,0,1,\n"}},
       "/Tower.csv:2: answer 2 is \"2\" where 1 or 0 was expected"},
      {"block cut short by the end of the file",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\n"}},
       "/Tower.csv:4: the HARRIS block (from line 1) is cut short: the file ends where row \"c\""},
      {"block cut short by the next block",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nKLT,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n"}},
       "/Tower.csv:3: the HARRIS block (from line 1) is cut short: a KLT header stands where row "
       "\"b\""},
      {"unknown system name",
       {{"Tower.csv", "ORB,a\na,1,\n"}},
       "/Tower.csv:1: unknown system name \"ORB\""},
      {"unknown system name after a block",
       {{"Tower.csv", harrisAbc + "harris,a,b,c\n"}},
       "/Tower.csv:5: unknown system name \"harris\""},
      {"blank line after the last block",
       {{"Tower.csv", harrisAbc + "\n"}},
       "/Tower.csv:5: empty line where a block header was expected"},
      {"row image not in the header",
       {{"Tower.csv", "HARRIS,a,b\na,1,0,\nz,0,1,\n"}},
       "/Tower.csv:3: row image \"z\" is not in the header at line 1"},
      {"rows out of order",
       {{"Tower.csv", "HARRIS,a,b\nb,1,0,\na,0,1,\n"}},
       "/Tower.csv:2: row \"b\" is out of place"},
      {"comma in a row image's name",  // images "x,y" and "z"
       {{"Tower.csv", "HARRIS,x,y,z\nx,y,1,0,\nz,0,1,\n"}},
       "/Tower.csv:2: answer 1 is \"y\" where 1 or 0 was expected; if the row image is named "
       "\"x,y\", an image name that contains a comma splits into two cells"},
      {"comma in a header's name",  // images "a" and "b,c"
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,\nb,c,0,1,\n"}},
       "/Tower.csv:2: wrong cell count: 4 cells where the header at line 1 asks for 5 (the row "
       "image, 3 answers and the empty cell after the last comma); the header names more images "
       "than the row has answers: an image name that contains a comma"},
      {"two runs in one file",
       {{"Tower.csv", harrisAbc + harrisAbc}},
       "/Tower.csv:5: a second HARRIS block (the first starts at line 1): two runs appended"},
      {"blocks over different images",
       {{"Tower.csv", harrisAbc + "KLT,a,b\na,1,0,\nb,0,1,\n"}},
       "/Tower.csv:5: the KLT header names other images than the header at line 1"},
      {"header without images",
       {{"Tower.csv", "HARRIS\n"}},
       "/Tower.csv:1: the HARRIS header names no image"},
      {"a good file before a bad one",
       {{"Abbey.csv", harrisAbc}, {"Bridge.csv", "HARRIS,a\nb,1,\n"}},
       "/Bridge.csv:2: row image \"b\" is not in the header"},
  };
  for (const MalformedCase& malformed : cases) {
    TempFolder folder;
    for (const auto& [name, content] : malformed.files) folder.write(name, content);
    folder.write("report/earlier.txt", "an earlier report");
    const auto before = folder.snapshot();

    const ProgramRun run = runReport({folder.path().string()});
    EXPECT_EQ(run.exitStatus, 1) << malformed.what;
    const std::string expected = "matchjudge-report: " + folder.path().string() + malformed.error;
    EXPECT_EQ(run.err.rfind(expected, 0), 0u)
        << malformed.what << "\n  stderr: " << run.err << "\n  expected start: " << expected;
    EXPECT_EQ(run.out, "") << malformed.what;
    EXPECT_EQ(folder.snapshot(), before) << malformed.what;
  }
}
