// The program as a user starts it: a process in a folder of its own.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>
#include <opencv2/core.hpp>

#include <opencv2/imgcodecs.hpp>

#include "results/session_journal.h"
#include "support/library_notices.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What a run left behind. status is the exit code from 0 to 255, or -1000 if the shell did not end
// normally. stderrText has been through withoutLibraryNotices(), so tests can compare it whole.
struct ProcessRun {
  int status;
  std::string stdoutText;
  std::string stderrText;
};

// Runs matchjudge with arguments (already quoted for the shell) in folder,
// without a display, so that no window can open; environment is set for it
// (e.g. "DISPLAY=:9"), and shell commands come first (e.g. "ulimit -f 0;").
ProcessRun runMatchjudge(const TempFolder& folder, const std::string& arguments, const std::string& environment = "",
                         const std::string& shellCommands = "") {
  // The inherited DISPLAY is removed first and environment is applied after it, so "DISPLAY=:987"
  // still takes effect. shellCommands stands directly before env, so it can be complete commands
  // ending in ";" or a prefix such as "timeout 20". Input comes from /dev/null, so a read from it
  // meets the end of file at once.
  const std::string command = "cd '" + folder.string() + "' && " + shellCommands + " env -u DISPLAY " + environment +
                              " '" MATCHJUDGE_BINARY_DIR "/matchjudge' " + arguments +
                              " > out.txt 2> err.txt < /dev/null";
  // system() returns a wait status, not an exit code, so it has to be decoded. -1000 lies outside
  // the range of exit codes and matches no expected status.
  const int raw = std::system(command.c_str());
  ProcessRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000, readFile(folder.path() / "out.txt"),
          withoutLibraryNotices(readFile(folder.path() / "err.txt"))};
  // The captured output goes away once it is read, so that the folder holds only what the test and
  // the program put there. The snapshot comparisons further down rely on this.
  fs::remove(folder.path() / "out.txt");
  fs::remove(folder.path() / "err.txt");
  return run;
}

}  // namespace

class WrongArgumentCount : public testing::TestWithParam<std::string> {};

// The shell splits the parameter into words, so "set other" arrives as two arguments. The message
// is expected on standard output, with the space before its line break.
TEST_P(WrongArgumentCount, PrintsTheLineAndCreatesNoResultsFolder) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, GetParam());
  EXPECT_EQ(run.status, 255);  // -1 as the shell sees it
  EXPECT_EQ(run.stdoutText, "Incorrect parameters, please enter a image data set folder \n");
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

INSTANTIATE_TEST_SUITE_P(Arguments, WrongArgumentCount,
                         testing::Values("", "set other", "--resume", "--resume results/run"));

TEST(EntryPoint, HelpPrintsUsageAndCreatesNoResultsFolder) {
  TempFolder folder;
  // Both runs share the folder, so the single check after the loop covers them both.
  for (const char* flag : {"--help", "-h"}) {
    const ProcessRun run = runMatchjudge(folder, flag);
    EXPECT_EQ(run.status, 0);
    // rfind() with position 0 can match only at the very start, which makes this a "starts with"
    // test. The same form is used throughout the tests below.
    EXPECT_EQ(run.stdoutText.rfind("Usage: matchjudge [OPTIONS] DATASET", 0), 0u) << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("take back"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

TEST(EntryPoint, AnUnusableOptionValueIsNamedAndCreatesNoResultsFolder) {
  TempFolder folder;
  // An unusable value ends with 255 like a wrong argument count, but its message goes to standard
  // error and standard output stays empty. The program puts its name in front of the parser's
  // error and the pointer to --help behind it.
  const ProcessRun run = runMatchjudge(folder, "--max-megapixels many set");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_EQ(run.stderrText,
            "matchjudge: --max-megapixels takes a number of megapixels above 0, not \"many\"; see matchjudge --help\n");
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

TEST(EntryPoint, AMissingDataSetEndsAtOnceWithAResultsFolderOfAnEmptyJournal) {
  TempFolder folder;
  const ProcessRun run = runMatchjudge(folder, "missing");
  // A data set that does not exist brings a warning and not a failure: the run ends with 0 and
  // still leaves a results folder.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.stdoutText, "Using data set folder: missing\n");
  EXPECT_EQ(run.stderrText, "matchjudge: warning: the data set folder missing does not exist\n");
  // A default-constructed directory_iterator is the end of the range, so this collects the entries
  // of results/.
  std::vector<fs::path> runs(fs::directory_iterator(folder.path() / "results"), fs::directory_iterator());
  ASSERT_EQ(runs.size(), 1u);
  std::vector<fs::path> files{fs::directory_iterator(runs[0]), fs::directory_iterator()};
  // The order in which a folder is listed is unspecified, so the entries are sorted before the
  // comparison. "session" comes before "session.journal" because it is a prefix of it.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<fs::path>{runs[0] / "session", runs[0] / "session.journal"}));
  // Nothing was judged, so the journal holds only its header line.
  EXPECT_EQ(readFile(runs[0] / "session.journal"), "matchjudge journal 2\n");
  // Only the first 24 characters are compared, which ends within the third column name. The
  // columns after it are not checked here.
  EXPECT_EQ(readFile(runs[0] / "session" / "evidence.csv").substr(0, 24), "landmark,system,row_imag");
}

TEST(EntryPoint, AMalformedGroundTruthFileIsNamedBeforeTheSessionStarts) {
  TempFolder folder;
  folder.write("set/bridge/a.png");
  // Two rows of three make 6 numbers, where the matrix needs 9.
  folder.write("truth/bridge/H_a_b", "1 0 0\n0 1 0\n");
  const ProcessRun run = runMatchjudge(folder, "--ground-truth truth set");
  // The command line itself is valid, so this failure ends with 1 and not with the 255 of an
  // unusable argument.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.stderrText.find("matchjudge: ground truth: truth/bridge/H_a_b: a 3x3 matrix needs 9 numbers"),
            std::string::npos)
      << run.stderrText;
  // The word "Landmark" on standard output would show that the session had begun.
  EXPECT_EQ(run.stdoutText.find("Landmark"), std::string::npos) << run.stdoutText;
  // Nothing was judged, so no results folder stays behind.
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

TEST(EntryPoint, AResultsFolderThatCannotBeCreatedStopsBeforeTheScan) {
  TempFolder folder;
  // A regular file named results keeps a folder of that name from being created.
  folder.write("results", "a file in the way");
  const ProcessRun run = runMatchjudge(folder, "missing");
  EXPECT_EQ(run.status, 1);
  // Even the line "Using data set folder" is absent, so the failure comes before it. With the same
  // argument and no file in the way, the run above ends with 0.
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_NE(run.stderrText.find("results/"), std::string::npos) << run.stderrText;
}

TEST(EntryPoint, AClimbingArgumentIsPrintedAbsolute) {
  TempFolder folder;
  // The path is printed with its ".." resolved and its trailing slash kept: a run in /tmp/x would
  // print /tmp/set/.
  const ProcessRun run = runMatchjudge(folder, "../set/");
  EXPECT_EQ(run.status, 0);
  // Run in the temporary folder itself, ../set names a sibling of it.
  EXPECT_EQ(run.stdoutText, "Using data set folder: " + (folder.path().parent_path() / "set/").string() + "\n");
}

TEST(EntryPoint, TwoStartsInOneSecondGetAFolderEach) {
  TempFolder folder;
  const std::string program = "env -u DISPLAY '" MATCHJUDGE_BINARY_DIR "/matchjudge' missing > /dev/null 2>&1";
  // Both programs start in the background and the shell waits for them. A plain wait returns 0
  // whatever they returned, so the assertion below shows only that the shell line ran; the folders
  // found afterwards are the real check.
  const std::string command = "cd '" + folder.string() + "' && { " + program + " & " + program + " & wait; }";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<fs::path> runs{fs::directory_iterator(folder.path() / "results"), fs::directory_iterator()};
  // One folder here would mean that both runs had settled on the same one. Each journal must then
  // hold a single header, with nothing from the other run.
  ASSERT_EQ(runs.size(), 2u);
  for (const fs::path& run : runs) EXPECT_EQ(readFile(run / "session.journal"), "matchjudge journal 2\n");
}

namespace {

// The data set set/ with the landmark bridge of two photographs, in folder.
void writeBridgeDataSet(const TempFolder& folder, const std::string& landmark = "bridge") {
  // The landmark is a folder name and can be chosen freely, which the cases on long names use. The
  // two photographs are the same whatever it is called.
  fs::create_directories(folder.path() / "set" / landmark);
  for (const char* image : {"a.png", "b.png"}) {
    fs::copy_file(fs::path(MATCHJUDGE_FIXTURES) / "bridge" / image, folder.path() / "set" / landmark / image);
  }
}

// One start that must be refused. what becomes part of the test's name, so it may hold only
// letters, digits and underscores. environment and shellCommands go to runMatchjudge() as they
// are.
struct RefusedStartCase {
  const char* what;
  std::string landmark;
  std::string environment;
  std::string shellCommands;
  std::string message;  // the start of the one line on standard error
};

}  // namespace

class RefusedStart : public testing::TestWithParam<RefusedStartCase> {};

// A start that could not keep its answers or show its pairs says so before
// the first pair and leaves no results folder behind.
TEST_P(RefusedStart, SaysWhyAndLeavesNoResultsFolder) {
  TempFolder folder;
  // The data set is complete and has a pair to show, so the refusal comes from the case's own
  // conditions and not from missing input.
  writeBridgeDataSet(folder, GetParam().landmark);
  const ProcessRun run = runMatchjudge(folder, "set", GetParam().environment, GetParam().shellCommands);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.stdoutText, "Using data set folder: set\n");
  // The message is compared from its start, since some go on with a path that differs from run to
  // run. The count of line breaks below makes sure that nothing else is printed.
  EXPECT_EQ(run.stderrText.rfind("matchjudge: " + GetParam().message, 0), 0u) << run.stderrText;
  EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
  EXPECT_FALSE(fs::exists(folder.path() / "results"));
}

// A landmark's results go to a file with its name and ".csv": 252 characters make 256, one more
// than the 255 bytes a file name may have on common Linux file systems. The journal names the
// landmark three times in its landmark line, so 200 characters make at least 600 bytes against a
// limit of 512. Neither of these two cases has a display, so their messages also show that the
// file errors are reported ahead of the missing display.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStart,
    testing::Values(RefusedStartCase{"NoDisplay", "bridge", "", "", "no display to show the pairs on: DISPLAY is not set"},
                    RefusedStartCase{"ADisplayWithoutServer", "bridge", "DISPLAY=:987", "",
                                     "no display to show the pairs on: no X server answers at DISPLAY=:987"},
                    RefusedStartCase{"ALandmarkNameTooLongForAFileName", std::string(252, 'x'), "", "",
                                     "cannot create results/"},
                    // No file may grow beyond 512 bytes, as on a full disk
                    // (EFBIG instead of ENOSPC; the signal it raises is
                    // ignored): room for the console lines, not for a
                    // journal that lists a landmark of a long name.
                    RefusedStartCase{"AJournalThatCannotBeWritten", std::string(200, 'j'), "",
                                     "trap '' XFSZ; ulimit -f 1;",
                                     "cannot write the journal results/"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(EntryPoint, ADataSetWithNothingToJudgeStillRunsWithoutADisplay) {
  TempFolder folder;
  // The landmark folder exists but is empty. Without a pair to show no display is needed, so the
  // run ends with 0 where the cases above end with 1.
  fs::create_directories(folder.path() / "set/empty");
  const ProcessRun run = runMatchjudge(folder, "set");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.stderrText, "matchjudge: warning: the data set folder set holds no files: there is nothing to judge\n");
  EXPECT_TRUE(fs::exists(folder.path() / "results"));
}

namespace {

// A results folder of an unfinished session on the bridge data set: its
// journal holds one answer.
std::string writeUnfinishedSession(const TempFolder& folder) {
  writeBridgeDataSet(folder);
  // The fields are separated by tabs, and the images are named relative to the data set folder.
  // The one judgement is HARRIS on a.png paired with itself, so most of the session is still open.
  folder.write("results/run/session.journal",
               "matchjudge journal 1\nlandmark\tbridge\tbridge/a.png\tbridge/b.png\n"
               "judgement\tbridge\tHARRIS\tbridge/a.png\tbridge/a.png\t1\n");
  return folder.file("results/run/session.journal");
}

}  // namespace

TEST(EntryPoint, AResumeOfAFolderInUseRefusesAtOnceNamingTheHolder) {
  TempFolder folder;
  const std::string journalPath = writeUnfinishedSession(folder);
  // Taken before the journal is locked, so the comparison at the end covers the holder's own
  // effect on the folder as well as the refused resume.
  const auto before = folder.snapshot();
  std::string error;
  // The test process itself takes the journal and keeps it for as long as holder lives, which has
  // to span the run below.
  const std::unique_ptr<SessionJournal> holder = SessionJournal::take(journalPath, error);
  ASSERT_TRUE(holder) << error;
  // No X server is expected at :987. The whole of standard error is the message about the journal,
  // so the refusal comes before the display is tried.
  const ProcessRun run = runMatchjudge(folder, "--resume results/run set", "DISPLAY=:987");
  EXPECT_EQ(run.status, 1);
  // The process named is the holder, which is this test, and not the program that was refused.
  EXPECT_EQ(run.stderrText, "matchjudge: cannot resume results/run: results/run/session.journal is in use by process " +
                                std::to_string(getpid()) + ": one session at a time may write to a results folder\n");
  EXPECT_EQ(folder.snapshot(), before);
}

class SpecialJournal : public testing::TestWithParam<std::string> {};

TEST_P(SpecialJournal, EndsAResumeAtOnceWithAClearError) {
  TempFolder folder;
  const std::string journalPath = writeUnfinishedSession(folder);
  // The regular journal makes way for something else of the same name. The rest of the session
  // stays valid, so only the kind of file can be the reason for the refusal.
  fs::remove(journalPath);
  if (GetParam() == "folder") {
    fs::create_directory(journalPath);
  } else {
    // Opening a named pipe for reading normally blocks until a writer opens it, and none ever does
    // here.
    ASSERT_EQ(mkfifo(journalPath.c_str(), 0600), 0);
  }
  // timeout: a resume that hangs on the pipe fails the test instead of
  // holding it.
  const ProcessRun run = runMatchjudge(folder, "--resume results/run set", "", "timeout 20");
  // timeout ends with 124 when it has to stop the program, so a hang cannot pass for the refusal,
  // which ends with 1.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.stderrText, "matchjudge: cannot resume results/run: results/run/session.journal is " +
                                std::string(GetParam() == "folder" ? "a folder" : "a named pipe") +
                                ", not a regular file\n");
}

// "folder" selects the directory; the other value leads to the named pipe.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialJournal, testing::Values("folder", "pipe"));

TEST(EntryPoint, ResumingASessionWithNothingLeftSaysSoWritesItsLastBlockAndEnds) {
  TempFolder folder;
  // A landmark with one photograph has a single pair, the image with itself. Each of the four
  // built-in systems then needs one answer, which is why four judgement lines complete the
  // session.
  folder.write("set/solo/only.png", readFile(MATCHJUDGE_FIXTURES "/bridge/a.png"));
  // All four answers are in the journal; the crash came before SURF's block
  // reached the file.
  std::string journal = "matchjudge journal 1\nlandmark\tsolo\tsolo/only.png\n";
  for (const char* system : {"HARRIS", "KLT", "SIFT", "SURF"}) {
    journal += std::string("judgement\tsolo\t") + system + "\tsolo/only.png\tsolo/only.png\t1\n";
  }
  folder.write("results/run/session.journal", journal);
  // Three of the four blocks are already in the results file; SURF's is left out and can come only
  // from the journal.
  folder.write("results/run/solo.csv", "HARRIS,only\nonly,1,\nKLT,only\nonly,1,\nSIFT,only\nonly,1,\n");

  // Without a display: a window would fail to open.
  const ProcessRun run = runMatchjudge(folder, "--resume results/run/ set");

  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.stderrText.find("nothing is left to resume"), std::string::npos) << run.stderrText;
  // A resume with nothing left does not print the usual "Using data set folder" line; its message
  // goes to standard error.
  EXPECT_EQ(run.stdoutText, "");
  // SURF's block is added at the end, and the three blocks before it appear once each, neither
  // rewritten nor repeated.
  EXPECT_EQ(readFile(folder.path() / "results/run/solo.csv"),
            "HARRIS,only\nonly,1,\nKLT,only\nonly,1,\nSIFT,only\nonly,1,\nSURF,only\nonly,1,\n");
}

// An outside system's files are checked before anything else: a start they
// refuse names the file and the fault, and leaves no results folder.
TEST(EntryPoint, OutsideSystemFilesThatCannotBeJudgedAreRefusedBeforeAnything) {
  TempFolder folder;
  fs::create_directories(folder.path() / "set/bridge");
  fs::copy(MATCHJUDGE_FIXTURES "/bridge/a.png", folder.path() / "set/bridge/a.png");
  fs::copy(MATCHJUDGE_FIXTURES "/bridge/b.png", folder.path() / "set/bridge/b.png");
  // Writes one feature file for an image, where the ending .gz makes OpenCV compress it. The
  // descriptors have one row of four ones per keypoint, so the counts agree. The file is finished
  // when storage goes out of scope, before the program reads it.
  const auto writeFeatures = [&](const std::string& image, const std::vector<cv::KeyPoint>& keypoints) {
    fs::create_directories(folder.path() / "features/bridge");
    cv::FileStorage storage(folder.file("features/bridge/" + image + ".yml.gz"), cv::FileStorage::WRITE);
    cv::write(storage, "keypoints", keypoints);
    cv::write(storage, "descriptors", cv::Mat(static_cast<int>(keypoints.size()), 4, CV_32F, cv::Scalar(1)));
  };
  // Named as the command line gives them.
  const std::string features = "features";
  const std::string notes = "notes.h5";
  // A text file under the ending of an HDF5 file, for the case of a file that is not what its name
  // says.
  folder.write(notes, "keypoints\n");
  // write prepares the files, and says is the start that standard error must have.
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string arguments;
    std::string says;
  };
  // The first case leaves out b's features. The second gives b a keypoint whose y of 900 lies
  // outside the image. "Klt" clashes with KLT because case is ignored, and no feature file is
  // needed to find that.
  const Case cases[] = {
      {"an image without features", [&] { writeFeatures("a", {{3, 3, 1}}); }, "--features mine=features set",
       "matchjudge: " + features + "/bridge/b.yml.gz: missing; every image of the data set needs its features"},
      {"a keypoint outside its image", [&] { writeFeatures("a", {{3, 3, 1}}), writeFeatures("b", {{3, 900, 1}}); },
       "--features mine=features set", "matchjudge: " + features + "/bridge/b.yml.gz: keypoint 0 at (3, 900) lies"},
      {"a file of text", [] {}, "--features mine=notes.h5 set", "matchjudge: " + notes + ": "},
      {"a name clash", [] {}, "--features Klt=features set", "matchjudge: the outside system \"Klt\" would clash"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so features written by an earlier one are cleared first.
    // Otherwise the files of the second case would still be there for any case added after it.
    fs::remove_all(folder.path() / "features");
    c.write();
    const ProcessRun run = runMatchjudge(folder, c.arguments);
    // Any status but 0 will do, because the cases fail at different stages: the name clash is an
    // error of the command line, the others lie in the files.
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_EQ(run.stderrText.rfind(c.says, 0), 0u) << c.what << ": " << run.stderrText;
    EXPECT_FALSE(fs::exists(folder.path() / "results")) << c.what;
  }
}

TEST(EntryPoint, APhotographAboveSixMegapixelsBringsOneLineOnTheFeatureSize) {
  TempFolder folder;
  writeBridgeDataSet(folder);
  fs::create_directories(folder.path() / "set/large");
  // 6.3 megapixels of black: a small file, measured from its header.
  ASSERT_TRUE(cv::imwrite(folder.file("set/large/camera.png"), cv::Mat(2100, 3000, CV_8U, cv::Scalar(0))));

  // 2100 rows of 3000 pixels are 6,300,000, or 6.3 megapixels, just above the 6 named in the note.
  // The run then fails for want of a display, which keeps it short.
  const ProcessRun without = runMatchjudge(folder, "set");
  EXPECT_EQ(without.status, 1);  // no display
  EXPECT_EQ(without.stderrText.rfind("matchjudge: note: set/large/camera.png has 6.3 megapixels; "
                                     "--feature-megapixels 6 would compute features on copies of at most 6 megapixels",
                                     0),
            0u)
      << without.stderrText;
  // Two lines: the note on the large photograph and the error about the display. The smaller
  // photographs bring no note of their own.
  EXPECT_EQ(std::count(without.stderrText.begin(), without.stderrText.end(), '\n'), 2) << without.stderrText;

  // With the size given the note is gone, and standard error starts with the display error.
  const ProcessRun with = runMatchjudge(folder, "--feature-megapixels 6 set");
  EXPECT_EQ(with.stderrText.rfind("matchjudge: no display", 0), 0u) << with.stderrText;
}

TEST(EntryPoint, AResumeComputesFeaturesAtTheSessionsSizeAndRefusesAnother) {
  // One resume: what the journal recorded, what the command line asks for and the refusal
  // expected, if any.
  struct Case {
    const char* recorded;  // the journal's line, or none
    const char* option;
    const char* refusal;  // empty: the resume goes on (to the missing display)
  };
  // A recorded size is used when the option is left out, and repeating the same size is accepted.
  // A different size is refused, and so is any size for a session whose journal has no such line,
  // since that one worked at the photographs' own size.
  const Case cases[] = {
      {"feature-megapixels\t6\n", "", ""},
      {"feature-megapixels\t6\n", "--feature-megapixels 6", ""},
      {"feature-megapixels\t6\n", "--feature-megapixels 3",
       "the session computed its features with --feature-megapixels 6, not with --feature-megapixels 3; resume "
       "without the option to go on as it did"},
      {"", "--feature-megapixels 3",
       "the session computed its features at the photographs' own size, not with --feature-megapixels 3; resume "
       "without the option to go on as it did"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.recorded) + c.option);
    // Every case gets a fresh folder, so no journal or snapshot carries over from the one before.
    TempFolder folder;
    writeBridgeDataSet(folder);
    folder.write("results/run/session.journal",
                 std::string("matchjudge journal 2\nlandmark\tbridge\tbridge/a.png\tbridge/b.png\n") + c.recorded +
                     "judgement\tbridge\tHARRIS\tbridge/a.png\tbridge/a.png\t1\n");
    const auto before = folder.snapshot();
    const ProcessRun run = runMatchjudge(folder, std::string("--resume results/run set ") + c.option);
    // All cases end with 1, either refused or stopped by the missing display, so only the text on
    // standard error tells them apart.
    EXPECT_EQ(run.status, 1);
    if (*c.refusal != '\0') {
      EXPECT_EQ(run.stderrText, std::string("matchjudge: cannot resume results/run: ") + c.refusal + "\n");
      // A refused resume must leave the session as it was, so that it can still be resumed without
      // the option.
      EXPECT_EQ(folder.snapshot(), before);
    } else {
      // Reaching the display error shows that the feature size was accepted.
      EXPECT_EQ(run.stderrText.rfind("matchjudge: no display", 0), 0u) << run.stderrText;
    }
  }
}

namespace {

// The journal line that identifies the photograph at path as the session
// saw it.
std::string photographLine(const std::string& relative, const std::string& content) {
  // "crc32:" takes 6 characters, the checksum 8 and the terminating zero 1: 15 of the 16 bytes.
  char hash[16];
  // A CRC-32 has at most eight hexadecimal digits, and %08lx pads a shorter one with zeros, so
  // 0x1a2b becomes crc32:00001a2b. The program's own lines must have the same form for the
  // comparison to succeed.
  std::snprintf(hash, sizeof hash, "crc32:%08lx",
                crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  return "photograph\t" + relative + "\t" + std::to_string(content.size()) + "\t" + hash + "\n";
}

// One resume of a finished session. version decides whether the journal has a photograph line, and
// photographChanged whether the file on disk still matches it.
struct PhotographCheckCase {
  const char* what;
  int version;
  bool photographChanged;
  int status;
  std::string message;  // on standard error; empty for none but the end's
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes.
void PrintTo(const PhotographCheckCase& c, std::ostream* out) { *out << c.what; }

class ResumedPhotographs : public testing::TestWithParam<PhotographCheckCase> {};

// A resume refuses a photograph whose content changed since its session
// began, naming it; a journal of the first version cannot tell, and says so.
TEST_P(ResumedPhotographs, AreCheckedAgainstTheJournalWhereItIdentifiesThem) {
  TempFolder folder;
  const std::string judged = readFile(MATCHJUDGE_FIXTURES "/bridge/a.png");
  const std::string other = readFile(MATCHJUDGE_FIXTURES "/bridge/b.png");
  // b.png under the name only.png plays the changed photograph. The journal line below is made
  // from a.png in either case, so size and checksum belong to what was judged.
  folder.write("set/solo/only.png", GetParam().photographChanged ? other : judged);
  std::string journal = "matchjudge journal " + std::to_string(GetParam().version) +
                        "\nlandmark\tsolo\tsolo/only.png\n";
  // A journal of version 1 has no photograph lines, so it gives a resume nothing to compare with.
  if (GetParam().version >= 2) journal += photographLine("solo/only.png", judged);
  // All four answers are present, so a resume that is accepted needs no display and ends with 0. A
  // status of 1 then comes from the check of the photograph.
  for (const char* system : {"HARRIS", "KLT", "SIFT", "SURF"}) {
    journal += std::string("judgement\tsolo\t") + system + "\tsolo/only.png\tsolo/only.png\t1\n";
  }
  folder.write("results/run/session.journal", journal);

  const ProcessRun run = runMatchjudge(folder, "--resume results/run/ set");
  EXPECT_EQ(run.status, GetParam().status) << run.stderrText;
  if (GetParam().message.empty()) {
    // Standard error need not be empty here, since the end of a finished session is also told
    // there. Only a word about photographs is ruled out.
    EXPECT_EQ(run.stderrText.find("photograph"), std::string::npos) << run.stderrText;
  } else {
    EXPECT_NE(run.stderrText.find(GetParam().message), std::string::npos) << run.stderrText;
    // The first and the last place of the message are the same only if it appears once.
    EXPECT_EQ(run.stderrText.find(GetParam().message), run.stderrText.rfind(GetParam().message)) << "said twice";
  }
  // The results file is not written by the test, so it exists only if the resume was accepted and
  // wrote the blocks from the journal.
  EXPECT_EQ(fs::exists(folder.path() / "results/run/solo.csv"), GetParam().status == 0);
}

// "Changed" names the folder as it was typed, slash included, and its text stops at the bracket,
// so the details after that are not compared. "FirstVersionJournal" also has a changed photograph,
// yet it ends with 0: the change cannot be seen, and the warning says so.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumedPhotographs,
    testing::Values(
        PhotographCheckCase{"Unchanged", 2, false, 0, ""},
        PhotographCheckCase{"Changed", 2, true, 1,
                            "matchjudge: cannot resume results/run/: the photograph solo/only.png has changed since "
                            "the session began ("},
        PhotographCheckCase{"FirstVersionJournal", 1, true, 0,
                            "matchjudge: warning: results/run/session.journal is of an earlier version, without the "
                            "photographs' sizes and content hashes: a photograph changed since the session began "
                            "cannot be told\n"}),
    [](const testing::TestParamInfo<PhotographCheckCase>& info) { return std::string(info.param.what); });

}  // namespace
