// The program as a user starts it: a process in a folder of its own.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one run; status is the exit code, or -1000 if the shell did not exit normally.
struct ProcessRun {
  int status;
  std::string stdoutText;
  std::string stderrText;
};

// Runs matchjudge with arguments (already quoted for the shell) in folder,
// without a display, so that no window can open.
ProcessRun runMatchjudge(const TempFolder& folder, const std::string& arguments) {
  // The cd comes first, so that results/ and the two output files land in the temporary folder; if
  // it fails, the program is not started. Input from /dev/null ends at once, so a read cannot hang
  // the test.
  const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY '" MATCHJUDGE_BINARY_DIR
                              "/matchjudge' " + arguments + " > out.txt 2> err.txt < /dev/null";
  // std::system returns a wait status, not an exit code. The fallback of -1000 lies outside 0 to
  // 255 and so cannot equal an expected code.
  const int raw = std::system(command.c_str());
  ProcessRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, readFile(folder.path() / "out.txt"),
          readFile(folder.path() / "err.txt")};
  // Removed once read, so that a test looking into the folder finds just what the program or the
  // test itself put there.
  fs::remove(folder.path() / "out.txt");
  fs::remove(folder.path() / "err.txt");
  return run;
}

}  // namespace

class WrongArgumentCount : public testing::TestWithParam<std::string> {};

TEST_P(WrongArgumentCount, PrintsTheLineAndCreatesNoResultsFolder) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, GetParam());
  EXPECT_EQ(run.status, 255);  // -1 as the shell sees it
  EXPECT_EQ(run.stdoutText, "Incorrect parameters, please enter a image data set folder \n");
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

// The shell splits the unquoted text: "" passes no argument and "set other" passes two. The
// --resume cases lack a data set, with and without a folder to resume.
INSTANTIATE_TEST_SUITE_P(Arguments, WrongArgumentCount,
                         testing::Values("", "set other", "--resume", "--resume results/run"));

TEST(EntryPoint, HelpPrintsUsageAndCreatesNoResultsFolder) {
  TempFolder folder;
  for (const char* flag : {"--help", "-h"}) {
    const ProcessRun run = runMatchjudge(folder, flag);
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(run.stdoutText.rfind("Usage: matchjudge [OPTIONS] DATASET", 0), 0u) << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("take back"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

TEST(EntryPoint, AnUnusableOptionValueIsNamedAndCreatesNoResultsFolder) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, "--max-megapixels many set");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_EQ(run.stderrText,
            "matchjudge: --max-megapixels takes a number of megapixels above 0, not \"many\"; see matchjudge --help\n");
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

// A missing data set is no failure: the status is 0 and the journal holds its first line alone.
TEST(EntryPoint, AMissingDataSetEndsAtOnceWithAResultsFolderOfAnEmptyJournal) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, "missing");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.stdoutText, "Using data set folder: missing\n");
  std::vector<fs::path> runs(fs::directory_iterator(folder.path() / "results"), fs::directory_iterator());
  // Has to stop the test here, as runs[0] below needs an element.
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<fs::path> files{fs::directory_iterator(runs[0]), fs::directory_iterator()};
  EXPECT_EQ(files, std::vector<fs::path>{runs[0] / "session.journal"});
  EXPECT_EQ(readFile(runs[0] / "session.journal"), "matchjudge journal 1\n");
}

TEST(EntryPoint, AResultsFolderThatCannotBeCreatedStopsBeforeTheScan) {
  TempFolder folder;
  // A plain file named results keeps a folder of that name from being made. The empty output below
  // shows that the run ends before the data set line is printed.
  folder.write("results", "a file in the way");
  const ProcessRun run = runMatchjudge(folder, "missing");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_NE(run.stderrText.find("results/"), std::string::npos) << run.stderrText;
}

// Run in /tmp/x, "../set/" is printed as /tmp/set/, trailing slash kept, whereas "missing" in the
// tests above is printed as typed.
TEST(EntryPoint, AClimbingArgumentIsPrintedAbsolute) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, "../set/");
  EXPECT_EQ(run.status, 0);
  // Run in the temporary folder itself, ../set names a sibling of it.
  EXPECT_EQ(run.stdoutText, "Using data set folder: " + (folder.path().parent_path() / "set/").string() + "\n");
}

TEST(EntryPoint, TwoStartsInOneSecondGetAFolderEach) {
  TempFolder folder;
  const std::string program = "env -u DISPLAY '" MATCHJUDGE_BINARY_DIR "/matchjudge' missing > /dev/null 2>&1";
  // Both programs run in the background and so overlap; wait holds the shell until both have
  // ended. Without operands it returns 0 whatever they returned, so the assertion below does not
  // cover their exit codes. The folder count and the journals do the checking: a shared folder
  // would give one entry instead of two.
  const std::string command = "cd '" + folder.string() + "' && { " + program + " & " + program + " & wait; }";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<fs::path> runs{fs::directory_iterator(folder.path() / "results"), fs::directory_iterator()};
  ASSERT_EQ(runs.size(), 2u);
  for (const fs::path& run : runs) EXPECT_EQ(readFile(run / "session.journal"), "matchjudge journal 1\n");
}
