#include "dataset/file_finder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(FileFinder, NestedFoldersAreLandmarksOfTheirOwnInByteOrder) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/bridge/b.jpg");
  temp.write("set/bridge/a.jpg");
  temp.write("set/Tower/night/n1.jpg");
  temp.write("set/Tower/t1.jpg");
  fs::create_directories(temp.path() / "set/empty");

  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);

  const LandmarkMap expected = {
      {"Tower", {set + "/Tower/t1.jpg"}},
      {"bridge", {set + "/bridge/a.jpg", set + "/bridge/b.jpg"}},
      {"night", {set + "/Tower/night/n1.jpg"}},
  };
  EXPECT_EQ(imageFiles, expected);
  EXPECT_EQ(imageFiles.begin()->first, "Tower");  // a capital letter sorts before every small one
}

TEST(FileFinder, SameNamedFoldersMergeInScanOrder) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/x/day/2.jpg");
  temp.write("set/a/day/1.jpg");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  ASSERT_EQ(imageFiles.size(), 1u);
  EXPECT_EQ(imageFiles["day"], (std::vector<std::string>{set + "/a/day/1.jpg", set + "/x/day/2.jpg"}));
}

TEST(FileFinder, EveryKindOfFileIsListedAndDirectFilesBelongToTheSetFolder) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/.hidden");
  temp.write("set/notes.txt", "not an image");
  temp.write("set/Thumbs.db");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  EXPECT_EQ(imageFiles["set"], (std::vector<std::string>{set + "/.hidden", set + "/Thumbs.db", set + "/notes.txt"}));
}

TEST(FileFinder, TrailingSeparatorsAreDroppedBeforeTheScan) {
  TempFolder temp;
  temp.write("set/a.jpg");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, temp.string() + "/set//");
  const LandmarkMap expected = {{"set", {temp.string() + "/set/a.jpg"}}};
  EXPECT_EQ(imageFiles, expected);
}

TEST(FileFinder, MissingFoldersAndFilesGiveNothing) {
  TempFolder temp;
  temp.write("file.jpg");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, temp.string() + "/missing");
  FileFinder().findImageFiles(imageFiles, temp.string() + "/file.jpg");
  EXPECT_TRUE(imageFiles.empty());
}

TEST(FileFinder, ASecondScanAppendsAgain) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/a.jpg");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  FileFinder().findImageFiles(imageFiles, set);
  EXPECT_EQ(imageFiles["set"], (std::vector<std::string>{set + "/a.jpg", set + "/a.jpg"}));
}

TEST(FileFinder, FolderLinksAreFollowedButNotRoundInACircle) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/real/a.jpg");
  fs::create_directory_symlink(temp.path() / "set/real", temp.path() / "set/alias");
  fs::create_directory_symlink(temp.path() / "set", temp.path() / "set/real/loop");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  EXPECT_EQ(imageFiles["alias"], (std::vector<std::string>{set + "/alias/a.jpg"}));
  EXPECT_EQ(imageFiles["real"], (std::vector<std::string>{set + "/real/a.jpg"}));
  EXPECT_EQ(imageFiles.size(), 2u);
}

namespace {

struct ResolveCase {
  std::string argument;
  bool madeAbsolute;
};

}  // namespace

class ResolveFolder : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveFolder, ExpandsOnlyArgumentsThatClimb) {
  const std::string resolved = FileFinder().resolveFolder(GetParam().argument);
  if (GetParam().madeAbsolute) {
    EXPECT_EQ(resolved, (fs::current_path().parent_path() / "set").string());
  } else {
    EXPECT_EQ(resolved, GetParam().argument);
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, ResolveFolder,
                         testing::Values(ResolveCase{"../set", true}, ResolveCase{"./x/../../set", true},
                                         ResolveCase{"set", false}, ResolveCase{"./set", false},
                                         ResolveCase{"/abs/set", false}, ResolveCase{"..\\set", false}));
