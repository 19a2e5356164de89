#include "app/session_preparation.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct HostileNames {
  const char* what;
  LandmarkMap imageFiles;
  // Entries of the results folder before the check: a link from a file name
  // to another stands for a file system that takes the two names for one.
  std::vector<std::pair<std::string, std::string>> linkedNames;
  std::string error;  // the start of the message; empty when accepted
};

void PrintTo(const HostileNames& c, std::ostream* out) { *out << c.what; }

class LandmarkFiles : public testing::TestWithParam<HostileNames> {};

// A name the results cannot keep apart, or cannot hold at all, stops the
// start with a message that names it, and the check leaves nothing behind.
TEST_P(LandmarkFiles, AreRefusedWhenTheirNamesCannotBeKeptApartOrHeld) {
  TempFolder temp;
  const ResultsRecorder recorder(ResultsRecorder::ExistingFolder{temp.string()});
  for (const auto& [link, target] : GetParam().linkedNames) fs::create_symlink(target, temp.path() / link);
  const auto before = temp.snapshot();
  std::string error;
  EXPECT_EQ(landmarkFilesCanBeMade(recorder, GetParam().imageFiles, error), GetParam().error.empty()) << error;
  if (GetParam().error.empty()) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(error.substr(0, GetParam().error.size()), GetParam().error) << error;
  }
  EXPECT_EQ(temp.snapshot(), before);
}

const std::string folder = "set/";

INSTANTIATE_TEST_SUITE_P(
    Names, LandmarkFiles,
    testing::Values(
        HostileNames{"Plain", {{"bridge", {"set/bridge/a.png"}}, {"tower", {"set/tower/a.png"}}}, {}, ""},
        HostileNames{"EmptyName", {{"", {"set/a.png"}}}, {}, ""},
        // 251 bytes and ".csv" are the most a name may have on common file systems.
        HostileNames{"LongestName", {{std::string(251, 'x'), {"a.png"}}}, {}, ""},
        HostileNames{"NameTooLong", {{std::string(252, 'x'), {"a.png"}}}, {}, "cannot create "},
        HostileNames{"NamedLikeTheSessionsFiles",
                     {{"evidence", {"a.png"}}, {"session", {"a.png"}}, {"session.journal", {"a.png"}}},
                     {},
                     ""},
        HostileNames{"LandmarkWithALineBreak",
                     {{"old\ntown", {"a.png"}}},
                     {},
                     "the landmark \"old\\ntown\" has a line break in its name, which its results file cannot hold"},
        HostileNames{"ImageWithACarriageReturn",
                     {{"bridge", {"set/bridge/a.png", "set/bridge/b\r.png"}}},
                     {},
                     "the image \"b\\r\" of landmark bridge has a line break in its name"},
        HostileNames{"TwoNamesForOneFile",
                     {{"Tower", {"set/Tower/a.png"}}, {"tower", {"set/tower/a.png"}}},
                     {{"tower.csv", "Tower.csv"}},
                     "the landmarks Tower and tower would share one results file, "}),
    [](const testing::TestParamInfo<HostileNames>& info) { return std::string(info.param.what); });

}  // namespace
