/*
 * Checks the scan that turns a folder tree into a map from landmark name to image paths, with
 * warnings about whatever it left out or found ambiguous. The scan tests build a tree in a
 * temporary folder, run a FileFinder over it and compare the map, and many of them the finder's
 * warnings too. A landmark is named after the folder that directly holds the files, and the paths
 * begin with the data set folder as it was passed, less any trailing separators. The last tests
 * cover resolveFolder, which works on the argument before a scan.
 */
#include "dataset/file_finder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

// A nested folder is keyed by its own name alone, "night" and not "Tower/night", and its images
// are not repeated under the parent. The files are written out of order, so the sorted lists
// cannot come from the order of creation.
TEST(FileFinder, NestedFoldersAreLandmarksOfTheirOwnInByteOrder) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/bridge/b.jpg");
  temp.write("set/bridge/a.jpg");
  temp.write("set/Tower/night/n1.jpg");
  temp.write("set/Tower/t1.jpg");
  // A folder without files makes no landmark, so "empty" is missing from the expected map.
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
  // Byte order again: '.' (0x2E) comes before 'T' (0x54), and that before 'n' (0x6E). No file is
  // dropped for being hidden or for not being an image.
  EXPECT_EQ(imageFiles["set"], (std::vector<std::string>{set + "/.hidden", set + "/Thumbs.db", set + "/notes.txt"}));
}

TEST(FileFinder, TrailingSeparatorsAreDroppedBeforeTheScan) {
  TempFolder temp;
  temp.write("set/a.jpg");
  LandmarkMap imageFiles;
  // With the separators left on, the last part of the path would be empty and so would the
  // landmark's name; the listed path would also hold a doubled slash.
  FileFinder().findImageFiles(imageFiles, temp.string() + "/set//");
  const LandmarkMap expected = {{"set", {temp.string() + "/set/a.jpg"}}};
  EXPECT_EQ(imageFiles, expected);
}

// The scan adds to the map it is given and does not clear it, so a caller who wants one scan's
// result must pass an empty map.
TEST(FileFinder, ASecondScanAppendsAgain) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/a.jpg");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  FileFinder().findImageFiles(imageFiles, set);
  EXPECT_EQ(imageFiles["set"], (std::vector<std::string>{set + "/a.jpg", set + "/a.jpg"}));
}

TEST(FileFinder, FolderLinksAreFollowedButEachFolderIsScannedOnce) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/real/a.jpg");
  fs::create_directory_symlink(temp.path() / "set/real", temp.path() / "set/alias");
  // This link leads back to the set itself: a scan that followed it without remembering visited
  // folders would go round in a circle.
  fs::create_directory_symlink(temp.path() / "set", temp.path() / "set/real/loop");
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, set);
  // "alias" comes first in byte order and stands for the folder.
  const LandmarkMap expected = {{"alias", {set + "/alias/a.jpg"}}};
  EXPECT_EQ(imageFiles, expected);
}

// Each level links four times to the next: without a record of the folders
// visited, the scan would walk 4^12 paths to the one image.
TEST(FileFinder, AFanOfLinksListsItsImageOnce) {
  TempFolder temp;
  constexpr int levels = 12;
  temp.write("set/level" + std::to_string(levels) + "/a.jpg");
  for (int level = 0; level < levels; ++level) {
    // Level 0 is the set folder itself; the others, level1 to level11, lie side by side in it.
    // Each gets four links to the next level, and level12 holds the image.
    const fs::path folder = level == 0 ? temp.path() / "set" : temp.path() / "set" / ("level" + std::to_string(level));
    fs::create_directories(folder);
    for (const char* link : {"l1", "l2", "l3", "l4"}) {
      fs::create_directory_symlink(temp.path() / "set" / ("level" + std::to_string(level + 1)), folder / link);
    }
  }
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, temp.string() + "/set");
  // Only the counts are checked: which of the many paths names the image depends on the order of
  // the scan.
  ASSERT_EQ(imageFiles.size(), 1u);
  EXPECT_EQ(imageFiles.begin()->second.size(), 1u);
}

TEST(FileFinder, ResultsFoldersOfSessionsAreLeftOutWithAWarning) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/bridge/a.png");
  // The journal's content marks the folder as a session's results, and the whole folder is then
  // skipped, bridge.csv included. Otherwise "2026_01_01_00-00-00" would become a landmark.
  temp.write("set/results/2026_01_01_00-00-00/session.journal", "matchjudge journal 1\n");
  temp.write("set/results/2026_01_01_00-00-00/bridge.csv", "HARRIS,a\na,1,\n");
  // A file of that name that is no journal is a photograph like any other.
  temp.write("set/other/session.journal", "a note");
  FileFinder finder;
  LandmarkMap imageFiles;
  finder.findImageFiles(imageFiles, set);
  const LandmarkMap expected = {{"bridge", {set + "/bridge/a.png"}}, {"other", {set + "/other/session.journal"}}};
  EXPECT_EQ(imageFiles, expected);
  EXPECT_EQ(finder.warnings, std::vector<std::string>{set + "/results/2026_01_01_00-00-00 is the results folder of a "
                                                            "matchjudge session: not scanned as photographs"});
}

TEST(FileFinder, TheCurrentFolderAsDataSetLeavesItsResultsOut) {
  TempFolder temp;
  temp.write("a.png");
  temp.write("results/2026_01_01_00-00-00/session.journal", "matchjudge journal 1\n");
  temp.write("results/2026_01_01_00-00-00/..csv", "HARRIS,a\na,1,\n");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process. It is put back before the checks, so that
  // later tests do not start in a temporary folder that is gone.
  fs::current_path(temp.path());
  FileFinder finder;
  LandmarkMap imageFiles;
  finder.findImageFiles(imageFiles, ".");
  fs::current_path(before);
  // With "." as the data set, the files directly in it belong to a landmark called ".", which is
  // why the results folder above holds a file named "..csv".
  const LandmarkMap expected = {{".", {"./a.png"}}};
  EXPECT_EQ(imageFiles, expected);
  EXPECT_EQ(finder.warnings.size(), 1u);
}

TEST(FileFinder, SameNamedLandmarkFoldersAndSharedImageNamesAreWarnedOf) {
  TempFolder temp;
  const std::string set = temp.string() + "/set";
  temp.write("set/x/day/2.jpg");
  temp.write("set/x/day/3.jpg");
  temp.write("set/a/day/1.jpg");
  temp.write("set/a/day/2.png");
  FileFinder finder;
  LandmarkMap imageFiles;
  finder.findImageFiles(imageFiles, set);
  EXPECT_EQ(imageFiles["day"].size(), 4u);
  // An image's name is its file name without the extension, so 2.png and 2.jpg clash while 1 and 3
  // do not. The warning about the folders comes before the one about images, and each names a
  // before x, in scan order.
  EXPECT_EQ(finder.warnings,
            (std::vector<std::string>{
                "the folders " + set + "/a/day and " + set + "/x/day are both landmark day: their images are judged "
                "as one landmark",
                "images " + set + "/a/day/2.png and " + set + "/x/day/2.jpg of landmark day share the name 2, which "
                "their results show twice"}));
}

namespace {

struct DataSetCase {
  const char* what;
  std::string folder;  // relative to the temporary folder
  // Only the end of the message; the test puts the folder's full path in front.
  std::string warning;
};

}  // namespace

class DataSetWithNothingToJudge : public testing::TestWithParam<DataSetCase> {};

TEST_P(DataSetWithNothingToJudge, IsWarnedOf) {
  TempFolder temp;
  temp.write("file.jpg");
  temp.write("empty/sub/.keep");
  // Writing the file and removing it again leaves the folders empty/sub behind: a tree that has
  // folders but no file at any depth.
  fs::remove(temp.path() / "empty/sub/.keep");
  FileFinder finder;
  LandmarkMap imageFiles;
  const std::string folder = temp.string() + "/" + GetParam().folder;
  finder.findImageFiles(imageFiles, folder);
  EXPECT_TRUE(imageFiles.empty());
  EXPECT_EQ(finder.warnings, std::vector<std::string>{"the data set folder " + folder + GetParam().warning});
}

// In all four cases the map stays empty and exactly one warning says why. "-x" must be taken as a
// plain folder name, not as an option.
INSTANTIATE_TEST_SUITE_P(
    Folders, DataSetWithNothingToJudge,
    testing::Values(DataSetCase{"missing", "missing", " does not exist"},
                    DataSetCase{"a_file", "file.jpg", " is not a folder"},
                    DataSetCase{"a_tree_without_files", "empty", " holds no files: there is nothing to judge"},
                    DataSetCase{"an_option_like_name", "-x", " does not exist"}),
    [](const auto& info) { return std::string(info.param.what); });

namespace {

// Makes folders below root, each named by 200 "d", until their path is
// longer than the system allows, with a file in the deepest; removes them
// again through descriptors, since no path reaches them whole.
class DeepTree {
 public:
  // Each call names one folder relative to the descriptor of its parent, so no single path comes
  // near the limit, however deep the tree grows.
  explicit DeepTree(const std::string& root) : root(root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < levels; ++level) {
      ::mkdirat(fd, name.c_str(), 0755);
      // The child is opened before its parent is closed, because the parent's descriptor is what
      // the name is looked up in.
      const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
    }
    ::close(::openat(fd, "a.jpg", O_WRONLY | O_CREAT, 0644));
    ::close(fd);
  }
  // Removes what the constructor made below root; root itself stays for its owner to remove.
  ~DeepTree() { removeBelow(::open(root.c_str(), O_RDONLY | O_DIRECTORY), 0); }

 private:
  // Takes over fd and closes it. A folder can only be removed once empty, so the recursion first
  // goes down to a.jpg at level 25 and removes each folder on the way back. Every level keeps its
  // descriptor until then, 26 at the deepest point.
  void removeBelow(int fd, int level) {
    if (level < levels) {
      removeBelow(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY), level + 1);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(fd, "a.jpg", 0);
    }
    ::close(fd);
  }

  static constexpr int levels = 25;  // 25 x 201 bytes, beyond PATH_MAX (4096)
  const std::string name = std::string(200, 'd');
  std::string root;
};

}  // namespace

TEST(FileFinder, AFolderTooDeepToBeListedIsWarnedOf) {
  TempFolder temp;
  temp.write("set/shallow/a.jpg");
  // Declared after temp and so destroyed before it: the deep folders are gone by the time the
  // temporary folder is cleaned up.
  const DeepTree deep(temp.string() + "/set");
  FileFinder finder;
  LandmarkMap imageFiles;
  finder.findImageFiles(imageFiles, temp.string() + "/set");
  const LandmarkMap expected = {{"shallow", {temp.string() + "/set/shallow/a.jpg"}}};
  // A branch that is too deep costs only itself; the shallow folder beside it is still listed.
  EXPECT_EQ(imageFiles, expected);
  ASSERT_EQ(finder.warnings.size(), 1u);
  EXPECT_NE(finder.warnings[0].find("is too deep to be scanned"), std::string::npos) << finder.warnings[0];
}

TEST(FileFinder, AFolderThatCannotBeReadIsWarnedOfByName) {
  TempFolder temp;
  temp.write("set/open/a.jpg");
  temp.write("set/closed/b.jpg");
  const std::string closed = temp.string() + "/set/closed";
  fs::permissions(closed, fs::perms::none);
  // Root may read a folder whatever its mode says, so the scan has to run without those rights for
  // the folder to be closed to it.
  runUnprivileged([&] {
    FileFinder finder;
    LandmarkMap imageFiles;
    finder.findImageFiles(imageFiles, temp.string() + "/set");
    const LandmarkMap expected = {{"open", {temp.string() + "/set/open/a.jpg"}}};
    EXPECT_EQ(imageFiles, expected);
    ASSERT_EQ(finder.warnings.size(), 1u);
    EXPECT_EQ(finder.warnings[0],
              "the folder " + closed + " cannot be read (Permission denied): what it holds is not judged");
  });
  // The owner needs these rights back, or the temporary folder's b.jpg could not be listed and
  // removed by an ordinary user.
  fs::permissions(closed, fs::perms::owner_all);
}

namespace {

struct ResolveCase {
  std::string argument;
  bool madeAbsolute;
};

}  // namespace

class ResolveFolder : public testing::TestWithParam<ResolveCase> {};

// An argument climbs when one of its parts is "..". It is then made absolute and its dots are
// worked out; any other argument comes back letter for letter, even if relative.
TEST_P(ResolveFolder, ExpandsOnlyArgumentsThatClimb) {
  const std::string resolved = FileFinder().resolveFolder(GetParam().argument);
  if (GetParam().madeAbsolute) {
    EXPECT_EQ(resolved, (fs::current_path().parent_path() / "set").string());
  } else {
    EXPECT_EQ(resolved, GetParam().argument);
  }
}

// In "./x/../../set" the first ".." cancels x and the second leaves the current folder, so it ends
// at the same place as "../set". In "..\set" the backslash is an ordinary character of a Linux
// file name, which makes the whole a single part that does not climb.
INSTANTIATE_TEST_SUITE_P(Arguments, ResolveFolder,
                         testing::Values(ResolveCase{"../set", true}, ResolveCase{"./x/../../set", true},
                                         ResolveCase{"set", false}, ResolveCase{"./set", false},
                                         ResolveCase{"/abs/set", false}, ResolveCase{"..\\set", false}));
