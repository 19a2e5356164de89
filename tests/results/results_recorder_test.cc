/*
 * Drives the recorder that creates a time-stamped results folder and appends blocks of answers to
 * one CSV file per landmark. The tests work in temporary folders and compare the files byte for
 * byte. A block that cannot be written is kept by the recorder, and later blocks queue behind it
 * until writeKeptBlocks succeeds. Obstacles such as a folder in the file's place, missing
 * permissions or a file size limit bring about the failures.
 */
#include "results/results_recorder.h"

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "results/landmark_block.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// The block of system for a landmark of the one image a.
std::string oneImageBlock(const std::string& system, bool answer) {
  // With one image there is a single pair, so one answer completes the block: HARRIS and true give
  // "HARRIS,a\na,1,\n".
  return LandmarkBlock(system, {"a"}, {answer}).text();
}

}  // namespace

TEST(ResultsRecorder, CreatesBaseAndTimeStampedFolder) {
  TempFolder temp;
  ResultsRecorder recorder(temp.string() + "/results/");
  EXPECT_TRUE(recorder.hasResultsFolder());
  // The stamp keeps its closing slash, which the pattern asks for. The other tests rely on it when
  // they append a file name straight to resultsFolder.
  const std::string stamp = recorder.resultsFolder.substr(temp.string().size() + std::string("/results/").size());
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}_\d{2}_\d{2}_\d{2}-\d{2}-\d{2}/)"))) << stamp;
  EXPECT_TRUE(fs::is_directory(recorder.resultsFolder));
}

TEST(ResultsRecorder, ExistingBaseFolderIsReused) {
  TempFolder temp;
  fs::create_directories(temp.path() / "results");
  temp.write("results/keep.txt", "kept");
  ResultsRecorder recorder(temp.string() + "/results/");
  EXPECT_TRUE(recorder.hasResultsFolder());
  EXPECT_EQ(readFile(temp.path() / "results/keep.txt"), "kept");
}

// One way in which the base folder can be blocked, with the error it must lead to.
struct BlockedFolderCase {
  // Also used as the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  // Puts something where the base folder should be.
  void (*block)(const TempFolder& temp, const fs::path& base);
  // Empty stands for a bare "Permission denied", which comes without the path.
  std::string reason;  // after the base folder's path
};

// Without it, GoogleTest would print the bytes of the struct when a case fails.
void PrintTo(const BlockedFolderCase& c, std::ostream* out) { *out << c.what; }

class BlockedResultsFolder : public testing::TestWithParam<BlockedFolderCase> {};

TEST_P(BlockedResultsFolder, SaysWhyItCannotBeCreated) {
  TempFolder temp;
  const fs::path base = temp.path() / "parent" / "results";
  // Only the parent is made here, so that the case itself decides what stands at base.
  fs::create_directory(base.parent_path());
  GetParam().block(temp, base);
  // Root is not held back by permission bits, so the read-only case would fail to block a
  // privileged process.
  runUnprivileged([&] {
    const ResultsRecorder recorder(base.string() + "/");
    EXPECT_FALSE(recorder.hasResultsFolder());
    EXPECT_EQ(recorder.folderError, GetParam().reason.empty() ? std::string("Permission denied")
                                                              : base.string() + GetParam().reason);
  });
  // Gives the owner full rights again before temp is destroyed, so that the clean-up does not meet
  // the read-only parent.
  fs::permissions(base.parent_path(), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    InTheWay, BlockedResultsFolder,
    testing::Values(
        BlockedFolderCase{"AFile",
                          [](const TempFolder& temp, const fs::path&) {
                            temp.write("parent/results", "in the way");
                          },
                          " is a file, not a folder"},
        BlockedFolderCase{"ADanglingLink",
                          [](const TempFolder&, const fs::path& base) {
                            // A relative target is looked up from the link's own folder, and
                            // nothing there is called "gone".
                            fs::create_symlink("gone", base);
                          },
                          " is a symbolic link to nothing (No such file or directory)"},
        BlockedFolderCase{"AReadOnlyParent",
                          [](const TempFolder&, const fs::path& base) {
                            // Reading and entering stay allowed; what is refused is making a new
                            // entry in the folder.
                            fs::permissions(base.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
                          },
                          ""}),
    [](const testing::TestParamInfo<BlockedFolderCase>& info) { return std::string(info.param.what); });

// Landmark Tower with a, b, c: HARRIS answered plainly, KLT with an undo in
// row b (y, n, undo, y, n).
TEST(ResultsRecorder, WritesTheTowerExampleToTheByte) {
  TempFolder temp;
  ResultsRecorder recorder(temp.string() + "/");
  const std::vector<std::string> names = {"a", "b", "c"};
  // The answers run row by row, three to a row: 1,0,0 for a, 0,1,1 for b and 0,0,1 for c.
  recorder.appendBlock("Tower", LandmarkBlock("HARRIS", names, {true, false, false, false, true, true, false, false,
                                                                true}).text());
  EXPECT_EQ(readFile(recorder.resultsFolder + "Tower.csv"), "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n");

  // Starts with row a already answered. One answer of row b survives the undo, and the five in the
  // loop make up the nine: 1,0 finish row b, and 0,0,1 fill row c.
  LandmarkBlock klt("KLT", names, {true, true, false});
  klt.record(true);
  klt.record(false);
  klt.undo();
  for (const bool answer : {true, false, false, false, true}) klt.record(answer);
  recorder.appendBlock("Tower", klt.text());

  EXPECT_EQ(readFile(recorder.resultsFolder + "Tower.csv"),
            "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n"
            "KLT,a,b,c\na,1,1,0,\nb,1,1,0,\nc,0,0,1,\n");
}

TEST(ResultsRecorder, OneImageLandmarkAndTheEmptyLandmarkName) {
  TempFolder temp;
  ResultsRecorder recorder(temp.string() + "/");
  // The file is named after the landmark plus ".csv", so an empty name leaves just ".csv".
  recorder.appendBlock("", oneImageBlock("HARRIS", true));
  EXPECT_EQ(readFile(recorder.resultsFolder + ".csv"), "HARRIS,a\na,1,\n");
}

TEST(ResultsRecorder, TwoRecordersInOneSecondShareTheFolderAndAppend) {
  TempFolder temp;
  std::string first, second;
  // The stamp counts whole seconds, so two recorders usually share a folder, but not when a second
  // ends between them. Such a round writes nothing and is repeated; the continue goes on to the
  // loop's condition, which then holds.
  do {
    ResultsRecorder a(temp.string() + "/");
    ResultsRecorder b(temp.string() + "/");
    first = a.resultsFolder;
    second = b.resultsFolder;
    if (first != second) continue;  // the clock ticked between the two
    // The first recorder answers 1 and the second 0, so the file shows both the order and that
    // neither block replaced the other.
    for (ResultsRecorder* r : {&a, &b}) r->appendBlock("L", oneImageBlock("HARRIS", r == &a));
  } while (first != second);
  EXPECT_EQ(readFile(first + "L.csv"), "HARRIS,a\na,1,\nHARRIS,a\na,0,\n");
}

TEST(ResultsRecorder, ABlockThatCannotBeWrittenIsReportedKeptAndWrittenLater) {
  TempFolder temp;
  ResultsRecorder recorder(temp.string() + "/");
  const std::string file = recorder.resultsFolder + "L.csv";
  // A folder can be neither opened for writing nor appended to, even by root, so this obstacle
  // works under any user.
  fs::create_directories(file);  // a folder where the file should go
  testing::internal::CaptureStderr();
  // The failure is told twice: by the return value, and by a message on standard error, which is
  // captured for the check.
  EXPECT_FALSE(recorder.appendBlock("L", oneImageBlock("HARRIS", true)));
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find(file + " is a folder, not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(recorder.hasKeptBlocks());

  // The next block waits behind the first, so that the file keeps the
  // systems' order.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(recorder.appendBlock("L", oneImageBlock("KLT", false)));
  testing::internal::GetCapturedStderr();

  // With the obstacle gone, one call writes both waiting blocks, HARRIS first.
  fs::remove(file);
  EXPECT_TRUE(recorder.writeKeptBlocks());
  EXPECT_FALSE(recorder.hasKeptBlocks());
  EXPECT_EQ(readFile(file), "HARRIS,a\na,1,\nKLT,a\na,0,\n");
}

TEST(ResultsRecorder, ABlockCutShortByAFullDiskLeavesNoPartOfItInTheFile) {
  TempFolder temp;
  ResultsRecorder recorder(temp.string() + "/");
  ASSERT_TRUE(recorder.appendBlock("L", oneImageBlock("HARRIS", true)));
  const std::string file = recorder.resultsFolder + "L.csv";
  {
    // The file holds 14 bytes and the KLT block needs 11 more. Room for 5 lets the write begin but
    // not finish, so the part written has to be taken away again.
    const FileSizeLimit full(fs::file_size(file) + 5);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.appendBlock("L", oneImageBlock("KLT", false)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(file), "HARRIS,a\na,1,\n");
  }
  // The limit ended with the scope above, so the kept block now goes in whole, directly behind the
  // first.
  EXPECT_TRUE(recorder.writeKeptBlocks());
  EXPECT_EQ(readFile(file), "HARRIS,a\na,1,\nKLT,a\na,0,\n");
}
