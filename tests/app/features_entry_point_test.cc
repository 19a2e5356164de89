// matchjudge-features run as a process: status, its one line on standard
// error, and the feature file read back with cv::FileStorage.

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "results/durable_file.h"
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
  EXPECT_FALSE(std::filesystem::exists(replacementCopyOf(out)));
}
