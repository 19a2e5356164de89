// The README's pandas example, run as it stands on a report of a session
// with evidence, so that the joins it shows keep working.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "report/pdf_words.h"
#include "report/report_test_folder.h"

namespace {

// The README indents the block as part of a list item.
constexpr size_t listIndent = 2;

// The python block that follows the marker in the README.
std::string readmeExample() {
  std::ifstream in(MATCHJUDGE_FIXTURES "/../../README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const size_t marker = readme.find("<!-- pandas join:");
  if (marker == std::string::npos) return "";
  const size_t start = readme.find("```python\n", marker);
  const size_t end = readme.find("```", start + 10);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string code;
  std::istringstream lines(readme.substr(start + 10, end - start - 10));
  for (std::string line; std::getline(lines, line);)
    code += line.substr(std::min({line.find_first_not_of(' '), line.size(), listIndent})) + "\n";
  return code;
}

}  // namespace

TEST(ReadmeExample, PandasJoinsJudgementsWithTheSessionsEvidence) {
  const std::string example = readmeExample();
  ASSERT_NE(example.find("judgements.merge(evidence"), std::string::npos) << example;

  TempFolder folder;
  const std::string session = "results/2012_05_04_13-22-10/";
  folder.write(session + "session.journal", towerJournal);
  folder.write(session + "Tower.csv", towerHarrisOnly);
  // HARRIS's answers of the journal, and KLT's (a, b) taken back.
  std::string evidence = evidenceHeader;
  const auto row = [&](const std::string& system, char r, char c, int inliers, char answer,
                       char back) {
    evidence += "Tower," + system + "," + r + "," + c + ",500,500,60,40,3," +
                std::to_string(inliers) + ",30,,,,,1.0,1.0," + answer + "," + back + "\r\n";
  };
  row("HARRIS", 'a', 'a', 40, '1', '0');
  row("HARRIS", 'a', 'b', 4, '0', '0');
  row("HARRIS", 'a', 'c', 6, '0', '0');
  row("HARRIS", 'b', 'a', 8, '0', '0');
  row("HARRIS", 'b', 'b', 40, '1', '0');
  row("HARRIS", 'b', 'c', 30, '1', '0');
  row("HARRIS", 'c', 'a', 2, '0', '0');
  row("HARRIS", 'c', 'b', 10, '0', '0');
  row("HARRIS", 'c', 'c', 40, '1', '0');
  row("KLT", 'a', 'a', 40, '1', '0');
  row("KLT", 'a', 'b', 3, '0', '1');
  row("KLT", 'a', 'b', 33, '1', '0');
  row("KLT", 'a', 'c', 5, '0', '0');
  row("KLT", 'b', 'a', 35, '1', '0');
  folder.write(session + "evidence.csv", evidence);
  folder.write("example.py", example);

  const std::string command = "cd '" + folder.path().string() +
                              "' && " MATCHJUDGE_BINARY_DIR "/matchjudge-report " + session +
                              " >/dev/null 2>&1 && "
                              // Debian's own Python, where python3-pandas installs.
                              "/usr/bin/python3 example.py 2>&1";
  // pandas pads its columns to their widths; compare with single spaces.
  std::string output;
  for (char c : commandOutput(command))
    if (c != ' ' || output.empty() || output.back() != ' ') output += c;
  // Medians of homography_inliers by system and answer: HARRIS mismatches
  // 4, 6, 8, 2, 10 and matches 40, 40, 30, 40; KLT's taken-back row is left
  // out, leaving mismatch 5 and matches 40, 33, 35.
  for (const char* line : {"HARRIS 0 6.0\n 1 40.0\nKLT 0 5.0\n 1 35.0\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << " not in\n" << output;
}
