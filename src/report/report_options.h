#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command line of matchjudge-report:
//   matchjudge-report [--out OUT] [--data-set NAME] [--rater NAME=FOLDER]... [FOLDER]...
struct ReportOptions {
  struct Rater {
    std::string name;  // the label in the report: --rater's NAME, else the folder's name
    std::filesystem::path folder;
  };
  std::vector<Rater> raters;        // in command-line order
  std::filesystem::path out;        // where the report goes; FOLDER/report with one folder
  std::string dataSet;              // names the data set in the figure's title; may be empty
  bool help = false;                // --help: print the usage and do nothing else
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UsageError saying what is wrong: no folder, an option without its
// value, an unknown option, several folders without --out, or two raters of
// one name.
ReportOptions parseReportOptions(const std::vector<std::string>& arguments);

// The folder's own name, such as 2012_05_04_13-22-10, also for "." or a path
// ending in a slash.
std::string folderName(const std::filesystem::path& folder);
