// matchjudge-features run as a process: status, its one line on standard
// error, and the feature file read back with cv::FileStorage.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "support/library_notices.h"
#include "support/png_bomb.h"
#include "support/temp_folder.h"

namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Runs matchjudge-features, after shellCommands (e.g. "ulimit -v N;").
Outcome runFeatures(const TempFolder& folder, const std::vector<std::string>& arguments,
                    const std::string& shellCommands = "") {
  std::string command = shellCommands + " exec " + quoted(MATCHJUDGE_BINARY_DIR "/matchjudge-features");
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(folder.file("stdout")) + " 2>" + quoted(folder.file("stderr"));
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.err = withoutLibraryNotices(readAll(folder.file("stderr")));
  return outcome;
}

const std::string photograph = MATCHJUDGE_FIXTURES "/aero1.jpg";

class FeaturesProgram : public testing::TestWithParam<const char*> {};

TEST_P(FeaturesProgram, WritesWhatItCountsOnStandardError) {
  TempFolder folder;
  const std::string out = folder.file("features.yml");
  const Outcome outcome = runFeatures(folder, {GetParam(), photograph, out});
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  std::smatch line;
  const std::regex form("kp (\\d+) desc (\\d+)x(\\d+) detect_ms [0-9.e+-]+ compute_ms [0-9.e+-]+\n");
  ASSERT_TRUE(std::regex_match(outcome.err, line, form)) << outcome.err;
  const int count = std::stoi(line[1]);
  EXPECT_EQ(std::stoi(line[2]), count);

  cv::FileStorage storage(out, cv::FileStorage::READ);
  ASSERT_TRUE(storage.isOpened());
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  cv::read(storage["keypoints"], keypoints);
  storage["descriptors"] >> descriptors;
  EXPECT_EQ(static_cast<int>(keypoints.size()), count);
  EXPECT_EQ(descriptors.rows, count);
  if (count > 0) {
    EXPECT_EQ(descriptors.cols, std::stoi(line[3]));
    EXPECT_EQ(descriptors.type(), CV_32F);
  }
}

INSTANTIATE_TEST_SUITE_P(EverySystem, FeaturesProgram, testing::Values("HARRIS", "KLT", "SIFT", "SURF"));

TEST(FeaturesProgramErrors, WrongArgumentCountShowsUsageWithStatusTwo) {
  TempFolder folder;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"SIFT", photograph}, {"SIFT", photograph, "a.yml", "extra"}}) {
    const Outcome outcome = runFeatures(folder, arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("usage: matchjudge-features SYSTEM IMAGE OUT.yml"), std::string::npos);
  }
}

TEST(FeaturesProgramErrors, BadSystemImageOrOutputFailsWithStatusOne) {
  TempFolder folder;
  const std::string note = folder.file("note.txt");
  std::ofstream(note) << "no picture\n";
  const std::string out = folder.file("features.yml");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"sift", photograph, out}, "unknown system sift"},
      {{"SIFT", note, out}, "cannot read an image from " + note},
      {{"SIFT", folder.file("missing.jpg"), out}, "cannot read an image from"},
      {{"SIFT", photograph, folder.file("no/such/folder/features.yml")}, "cannot write"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = runFeatures(folder, c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

}  // namespace


// 30000 x 30000 pixels in under a megabyte: decoded, it would take 900 MB
// as grey and more on the way. Under a limit of 600 MB of address space the
// program must refuse it from its header, naming it, and end cleanly.
TEST(FeaturesProgramErrors, ADecompressionBombIsRefusedBeforeItIsDecoded) {
  TempFolder folder;
  const std::string bomb = folder.file("bomb.png");
  std::ofstream(bomb, std::ios::binary) << blackPng(30000);
  ASSERT_LT(std::filesystem::file_size(bomb), 2'000'000u);
  const std::string out = folder.file("features.yml");
  const Outcome outcome = runFeatures(folder, {"SIFT", bomb, out}, "ulimit -v 600000;");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "matchjudge-features: cannot read an image from " + bomb +
                             ": an image of 30000 x 30000 pixels, above the limit of 250 megapixels\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// No file may grow beyond 4 KB, as on a nearly full disk (EFBIG instead of
// ENOSPC; the signal it raises is ignored): SIFT's features of the
// photograph take far more.
TEST(FeaturesProgramErrors, AFullDiskLeavesNoPartialFile) {
  TempFolder folder;
  const std::string out = folder.file("features.yml");
  const Outcome outcome = runFeatures(folder, {"SIFT", photograph, out}, "trap '' XFSZ; ulimit -f 4;");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "matchjudge-features: cannot write " + out + ": File too large\n");
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(copiesLeftBeside(out), 0);
}

namespace {

// The keypoints of the feature file at path, read back with cv::FileStorage.
std::size_t keypointsIn(const std::string& path) {
  cv::FileStorage storage(path, cv::FileStorage::READ);
  std::vector<cv::KeyPoint> keypoints;
  if (storage.isOpened()) cv::read(storage["keypoints"], keypoints);
  return keypoints.size();
}

}  // namespace

// OUT named like a compressed file is compressed, as cv::FileStorage writes
// it, and reads back.
TEST(FeaturesProgramOutput, AGzNameIsCompressedAsOpenCvDoes) {
  TempFolder folder;
  const std::string out = folder.file("features.yml.gz");
  const Outcome outcome = runFeatures(folder, {"HARRIS", photograph, out});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string written = readAll(out);
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written.substr(0, 2), "\x1f\x8b") << "no gzip header";
  EXPECT_GT(keypointsIn(out), 0u);
}

// The photograph as OUT, by its own name or through a link, is refused
// before anything is written, and stays as it was.
TEST(FeaturesProgramOutput, TheInputImageIsNeverOverwritten) {
  TempFolder folder;
  const std::string image = folder.file("photo.jpg");
  std::filesystem::copy_file(photograph, image);
  std::filesystem::create_symlink("photo.jpg", folder.file("link.yml"));
  const std::string before = readAll(image);
  for (const std::string& out : {image, folder.file("link.yml")}) {
    const Outcome outcome = runFeatures(folder, {"SIFT", image, out});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "matchjudge-features: the output " + out + " is the image " + image +
                               ", which would be overwritten\n");
    EXPECT_EQ(readAll(image), before);
  }
}

// A named pipe made by the test is written into, and stays a pipe: its
// reader gets the features.
TEST(FeaturesProgramOutput, ANamedPipeIsWrittenIntoForItsReader) {
  TempFolder folder;
  const std::string pipe = folder.file("features.yml");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader takes the pipe to its end, as a consumer of the tool would.
  std::future<std::string> received = std::async(std::launch::async, [&pipe] { return readAll(pipe); });
  const Outcome outcome = runFeatures(folder, {"KLT", photograph, pipe});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string copy = folder.file("received.yml");
  std::ofstream(copy, std::ios::binary) << received.get();
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
  EXPECT_GT(keypointsIn(copy), 0u);
}

// A device node of the test's own (the null device's numbers, in its temp
// folder; root only) is written into and stays a device.
TEST(FeaturesProgramOutput, ADeviceNodeIsWrittenIntoNotReplaced) {
  TempFolder folder;
  const std::string node = folder.file("features.yml");
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "making a device node needs root";
  const Outcome outcome = runFeatures(folder, {"HARRIS", photograph, node});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  struct stat status {};
  ASSERT_EQ(::lstat(node.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device was replaced";
  EXPECT_EQ(copiesLeftBeside(node), 0);
}
