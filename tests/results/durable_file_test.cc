#include "results/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string text = "keypoints: []\n";

// Reads a named pipe to its end, as the reader of a tool's output does.
std::future<std::string> readerOf(const std::string& pipe) {
  return std::async(std::launch::async, [pipe] {
    std::ifstream in(pipe, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  });
}

// What stands at the output's path before it is written.
struct OutputCase {
  const char* what;
  // Makes the output at out in folder; false when this process may not
  // (a device node needs root), and the case is skipped.
  bool (*make)(const TempFolder& folder, const std::string& out);
  bool written;
  std::string error;  // after "cannot write OUT: "; empty when written
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.what; }

bool nothing(const TempFolder&, const std::string&) { return true; }

bool readableFile(const TempFolder& folder, const std::string& out) {
  folder.write("out.yml", "earlier\n");
  fs::permissions(out, fs::perms(0640));
  folder.write("out.yml.tmp", "the user's own\n");
  return true;
}

bool readOnlyFile(const TempFolder& folder, const std::string& out) {
  folder.write("out.yml", "earlier\n");
  fs::permissions(out, fs::perms(0444));
  return true;
}

bool linkToFile(const TempFolder& folder, const std::string& out) {
  folder.write("kept/target.yml", "earlier\n");
  fs::create_symlink("kept/target.yml", out);
  return true;
}

bool danglingLink(const TempFolder& folder, const std::string& out) {
  fs::create_directory(folder.path() / "kept");
  fs::create_symlink("kept/target.yml", out);
  return true;
}

bool folderInPlace(const TempFolder&, const std::string& out) { return fs::create_directory(out); }

bool blockDevice(const TempFolder&, const std::string& out) {
  return ::mknod(out.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0;
}

// A node of the null device of this test's own, never the system's.
bool nullDevice(const TempFolder&, const std::string& out) {
  return ::mknod(out.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

class DurableOutput : public testing::TestWithParam<OutputCase> {};

// A file or a new name is replaced whole; a link leads to the file that is
// replaced; what is not a file is written into or left alone, never
// replaced by a file.
TEST_P(DurableOutput, IsReplacedWrittenIntoOrRefusedByWhatItIs) {
  TempFolder folder;
  const std::string out = folder.file("out.yml");
  if (!GetParam().make(folder, out)) GTEST_SKIP() << "this process may not make " << GetParam().what;
  struct stat before {};
  const bool existed = ::lstat(out.c_str(), &before) == 0;
  const auto otherFiles = [&] {
    auto entries = folder.snapshot();
    entries.erase("out.yml");
    entries.erase("kept/target.yml");
    return entries;
  };
  const auto othersBefore = otherFiles();
  std::string error;
  EXPECT_EQ(replaceFileDurably(out, text, error), GetParam().written) << error;
  if (GetParam().written) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(error, "cannot write " + out + ": " + GetParam().error);
  }
  struct stat after {};
  ASSERT_EQ(::lstat(out.c_str(), &after) == 0, existed || GetParam().written);
  if (existed) {
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "the kind of entry changed";
    if (!S_ISDIR(before.st_mode)) {
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
  }
  if (GetParam().written && !S_ISCHR(after.st_mode)) {
    EXPECT_EQ(readFile(out), text);
  }
  EXPECT_EQ(otherFiles(), othersBefore) << "a file beside the output changed";
  EXPECT_EQ(copiesLeftBeside(out), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, DurableOutput,
    testing::Values(OutputCase{"NewFile", nothing, true, ""},
                    OutputCase{"FileWithAUsersTmpBesideIt", readableFile, true, ""},
                    OutputCase{"ReadOnlyFile", readOnlyFile, false, "it is read-only"},
                    OutputCase{"LinkToAFile", linkToFile, true, ""},
                    OutputCase{"DanglingLink", danglingLink, true, ""},
                    OutputCase{"Folder", folderInPlace, false, "it is a folder"},
                    OutputCase{"BlockDevice", blockDevice, false,
                               "it is a block device (a disk), which is not written over"},
                    OutputCase{"CharacterDevice", nullDevice, true, ""}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.what); });

TEST(DurableOutput, ANamedPipeIsWrittenIntoAndStaysAPipe) {
  TempFolder folder;
  const std::string out = folder.file("out.yml");
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  std::future<std::string> read = readerOf(out);
  std::string error;
  EXPECT_TRUE(replaceFileDurably(out, text, error)) << error;
  EXPECT_EQ(read.get(), text);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out)));
}

// /dev/stdout is a link to the process's descriptor 1; a link of the test's
// own to a descriptor stands for it, so that nothing of the system is used.
TEST(DurableOutput, ADescriptorOfTheProcessIsWrittenToAsItStands) {
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string out = folder.file("stdout");
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), out);
  std::string error;
  EXPECT_TRUE(replaceFileDurably(out, text, error)) << error;
  ::close(ends[1]);
  std::string received(64, '\0');
  received.resize(static_cast<std::size_t>(::read(ends[0], received.data(), received.size())));
  ::close(ends[0]);
  EXPECT_EQ(received, text);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(out)));
}

}  // namespace
