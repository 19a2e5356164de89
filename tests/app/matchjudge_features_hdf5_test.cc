// matchjudge-features --h5: a data set's features in the toolbox layout,
// read back as the session reads an outside system's file.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "dataset/grey_image.h"
#include "external/external_features.h"
#include "features/feature_system_factory.h"
#include "support/library_notices.h"
#include "support/temp_folder.h"

namespace {

// Single quotes pass spaces, $ and * through the shell as they are. The text must hold no single
// quote of its own, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Standard error into errFile, standard output beside it.
int runFeatures(const std::string& arguments, const std::string& errFile) {
  // The arguments arrive as ready shell text, so callers quote each path themselves; only the
  // program and the two redirections are quoted here.
  const std::string command = quoted(MATCHJUDGE_BINARY_DIR "/matchjudge-features") + " " + arguments + " >" +
                              quoted(errFile + ".out") + " 2>" + quoted(errFile);
  const int raw = std::system(command.c_str());
  std::ifstream written(errFile);
  // The whole file is read before the next statement truncates it. The filtered text takes its
  // place, so a test that reads the file afterwards sees the program's own lines without the
  // libraries' notices.
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  std::ofstream(errFile, std::ios::trunc) << withoutLibraryNotices(text);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(FeaturesProgramHdf5, WritesEveryImageAsTheSessionComputesIt) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() / "set");
  std::filesystem::copy(MATCHJUDGE_FIXTURES "/bridge", temp.path() / "set/bridge");
  // A file that is no image must be named as left out without failing the run: the status stays 0
  // and the count below stays at 2, for a.png and b.png.
  temp.write("set/bridge/notes.txt", "not a picture");
  const std::string out = temp.file("sift.h5");
  ASSERT_EQ(runFeatures("SIFT " + quoted(temp.file("set")) + " --h5 " + quoted(out), temp.file("err")), 0)
      << temp.read("err");
  EXPECT_NE(temp.read("err").find("left out: " + temp.file("set/bridge/notes.txt")), std::string::npos);
  EXPECT_NE(temp.read("err").find("images 2 kp "), std::string::npos) << temp.read("err");

  const std::unique_ptr<FeatureSource> source = openFeatureSource(out);
  // The expected features are computed here by the same system from the same grey image, so every
  // comparison below is exact and needs no tolerance.
  const std::unique_ptr<FeatureSystem> sift = createFeatureSystem(featureSystemIndex("SIFT"));
  for (const char* name : {"a", "b"}) {
    const DataSetImage image{std::string("bridge/") + name + ".png", "bridge", name, ""};
    const cv::Mat grey = readGreyImage(temp.file("set/" + image.relativePath));
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    sift->detectAndDescribe(grey, keypoints, descriptors);
    const ImageFeatures read = source->read(image);
    ASSERT_EQ(read.keypoints.size(), keypoints.size()) << name;
    // Two empty results would agree on everything that follows, so an image without keypoints must
    // not pass.
    ASSERT_FALSE(keypoints.empty());
    for (std::size_t i = 0; i < keypoints.size(); ++i) {
      EXPECT_EQ(read.keypoints[i].pt, keypoints[i].pt);
      EXPECT_EQ(read.keypoints[i].response, keypoints[i].response);
    }
    // NORM_INF gives the largest absolute difference of two elements, so 0 means that every
    // descriptor value came back unchanged.
    EXPECT_EQ(cv::norm(read.descriptors, descriptors, cv::NORM_INF), 0) << name;
    EXPECT_EQ(read.imageSize, grey.size());
  }
}

TEST(FeaturesProgramHdf5, LeavesNothingWhenItCannotWrite) {
  TempFolder temp;
  const std::string out = temp.file("no/such/folder/sift.h5");
  EXPECT_EQ(runFeatures("SIFT " + quoted(MATCHJUDGE_FIXTURES) + " --h5 " + quoted(out), temp.file("err")), 1);
  // rfind with position 0 matches at the start only: the program's message must come first in the
  // error text.
  EXPECT_EQ(temp.read("err").rfind("matchjudge-features: cannot write " + out, 0), 0u) << temp.read("err");
  // System names are matched by case: small "sift" is refused with status 1, and before any output
  // file appears.
  EXPECT_EQ(runFeatures("sift " + quoted(MATCHJUDGE_FIXTURES) + " --h5 " + quoted(temp.file("x.h5")), temp.file("err")), 1);
  EXPECT_FALSE(std::filesystem::exists(temp.file("x.h5")));
}

}  // namespace
