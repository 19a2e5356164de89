/*
 * Turns the command line into ReportOptions in one pass over the arguments, then checks the result
 * as a whole. The checks on folders, --out and names wait until after the loop, because options
 * and folders may come in any order. A bare folder gets its label from folderName, a --rater
 * folder from its argument.
 */
#include "report/report_options.h"

#include <set>

#include "report/report_writer.h"

namespace fs = std::filesystem;

std::string folderName(const fs::path& folder) {
  fs::path path = fs::absolute(folder).lexically_normal();
  // Normalising "/data/run1/." leaves "/data/run1/", whose file name is empty; the parent path is
  // then "/data/run1".
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

ReportOptions parseReportOptions(const std::vector<std::string>& arguments) {
  ReportOptions options;
  bool outGiven = false;
  bool optionsEnded = false;  // after "--" every argument is a folder
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves i on to the value, so that the loop does not read it again as a folder or an option.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.raters.push_back({folderName(argument), argument});
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      options.help = true;
      // Returns before the checks below, so that --help works without a folder.
      return options;
    } else if (argument == "--out") {
      options.out = value();
      outGiven = true;
    } else if (argument == "--data-set") {
      options.dataSet = value();
    } else if (argument == "--rater") {
      const std::string& rater = value();
      // The first "=" splits: "A=x=y" gives the rater "A" and the folder "x=y".
      const size_t equals = rater.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == rater.size())
        throw UsageError("--rater needs NAME=FOLDER, not \"" + rater + "\"");
      options.raters.push_back({rater.substr(0, equals), rater.substr(equals + 1)});
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
  if (options.raters.empty()) throw UsageError("no results folder given");
  if (options.raters.size() > 1 && !outGiven)
    throw UsageError("several results folders need --out OUT for the report");
  if (!outGiven) options.out = options.raters.front().folder / reportFolderName;
  std::set<std::string> names;
  for (const ReportOptions::Rater& rater : options.raters)
    if (!names.insert(rater.name).second)
      throw UsageError("two raters are named \"" + rater.name +
                       "\"; name them with --rater NAME=FOLDER");
  return options;
}
