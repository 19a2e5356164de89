/*
 * Holds the window's key table against the two places that describe it, the README and the help
 * text. Both are read line by line and compared by position, so a key added, moved or reworded in
 * one place alone fails here.
 */
#include "views/window_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReadmeKey {
  std::string name;
  std::string what;
};

// The rows of the README's key table: "| `y` | the pair is ... |".
std::vector<ReadmeKey> readmeKeys() {
  std::ifstream in(MATCHJUDGE_FIXTURES "/../../README.md");
  std::vector<ReadmeKey> rows;
  bool inKeys = false;
  for (std::string line; std::getline(in, line);) {
    // A heading of this level sets the flag anew, so the section ends at the next one.
    if (line.rfind("### ", 0) == 0) inKeys = line.rfind("### Keys", 0) == 0;
    if (!inKeys || line.rfind("| `", 0) != 0) continue;
    // For "| `y` | the pair", the closing mark is at 4: the name is one character from 3, and the
    // words start at 8.
    const std::size_t nameEnd = line.find("` | ", 3);
    if (nameEnd == std::string::npos) continue;
    rows.push_back({line.substr(3, nameEnd - 3), line.substr(nameEnd + 4)});
  }
  return rows;
}

TEST(WindowKeys, TheReadmeListsEveryKeyInTheTablesOrderAndWords) {
  const std::vector<ReadmeKey> rows = readmeKeys();
  // Guards the indexing below, and fails when the README gave no rows.
  ASSERT_EQ(rows.size(), std::size(windowKeys));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, windowKeys[i].name);
    // The README may say more, after the table's own words.
    EXPECT_EQ(rows[i].what.rfind(windowKeys[i].what, 0), 0u) << rows[i].name << ": " << rows[i].what;
  }
}

TEST(WindowKeys, NoTwoKeysShareACode) {
  std::set<int> codes;
  for (const WindowKey& key : windowKeys) EXPECT_TRUE(codes.insert(key.code).second) << key.name;
}

TEST(WindowKeys, HelpListsEveryKeyOnALineOfItsOwn) {
  std::istringstream lines(keyHelpLines());
  std::size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    ASSERT_LT(i, std::size(windowKeys));
    // The space after the name keeps a longer name with the same start from matching.
    EXPECT_EQ(line.rfind(std::string("  ") + windowKeys[i].name + " ", 0), 0u) << line;
    EXPECT_NE(line.find(windowKeys[i].what), std::string::npos) << line;
  }
  EXPECT_EQ(i, std::size(windowKeys));
}

}  // namespace
