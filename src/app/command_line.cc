#include "app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "views/window_keys.h"

std::string commandLineUsage() {
  return "Usage: matchjudge [OPTIONS] DATASET\n"
    "       matchjudge [OPTIONS] --resume RESULTS_FOLDER DATASET\n"
    "\n"
    "Judge, pair by pair, how well the HARRIS, KLT, SIFT and SURF pipelines match\n"
    "the photographs of every landmark of DATASET (every folder that directly holds\n"
    "files is one landmark). Answers go to results/<start time>/<landmark>.csv and,\n"
    "the moment they are given, to the journal session.journal beside them;\n"
    "--resume continues an interrupted session where it stopped.\n"
    "\n"
    "Options:\n"
    "  --max-megapixels N  images above N megapixels are not decoded and are judged\n"
    "                      as unreadable files (default " +
         std::to_string(static_cast<int>(CommandLine().maxMegapixels)) + ")\n"
    "  --ground-truth FOLDER\n"
    "                      homographies between the images of the landmarks, one\n"
    "                      subfolder per landmark (files H_<a>_<b> or H<i>to<j>p,\n"
    "                      plain text or OpenCV .xml/.yml); evidence.csv then\n"
    "                      counts the matches they confirm\n"
    "  --min-view-ms MS    a new pair must be on screen MS milliseconds before its\n"
    "                      keys count; keys pressed sooner are dropped\n"
    "                      (default " +
         std::to_string(CommandLine().minViewMs) + ", 0: no wait)\n"
    "  --feature-megapixels N\n"
    "                      compute features on copies of the photographs scaled to\n"
    "                      at most N megapixels (faster, far less memory); views,\n"
    "                      evidence and ground truth stay in the photographs' own\n"
    "                      pixels (default: their own size)\n"
    "  --                  ends the options: every argument after it is a folder\n"
    "  -h, --help          this text\n"
    "\n"
    "Keys in the window \"Correspond\" (h shows them there too):\n" +
         keyHelpLines();
}

namespace {

// An option followed by one value; store checks the value and keeps it,
// or says what is wrong with it.
struct ValueOption {
  const char* flag;
  bool (*store)(const std::string& value, CommandLine& options, std::string& error);
};

bool storeResultsFolder(const std::string& value, CommandLine& options, std::string&) {
  options.resume = true;
  options.resultsFolder = value;
  return true;
}

// A number of megapixels above 0 for flag, or 0 (error says why).
double megapixelsOf(const char* flag, const std::string& value, std::string& error) {
  errno = 0;
  char* end = nullptr;
  const double megapixels = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(megapixels) || megapixels <= 0) {
    error = std::string(flag) + " takes a number of megapixels above 0, not \"" + value + "\"";
    return 0;
  }
  return megapixels;
}

bool storeMaxMegapixels(const std::string& value, CommandLine& options, std::string& error) {
  options.maxMegapixels = megapixelsOf("--max-megapixels", value, error);
  return options.maxMegapixels > 0;
}

bool storeFeatureMegapixels(const std::string& value, CommandLine& options, std::string& error) {
  options.featureMegapixels = megapixelsOf("--feature-megapixels", value, error);
  return options.featureMegapixels > 0;
}

bool storeGroundTruthFolder(const std::string& value, CommandLine& options, std::string& error) {
  if (value.empty()) {
    error = "--ground-truth takes a folder, not an empty argument";
    return false;
  }
  options.groundTruthFolder = value;
  return true;
}

bool storeMinViewMs(const std::string& value, CommandLine& options, std::string& error) {
  errno = 0;
  char* end = nullptr;
  const long milliseconds = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || milliseconds < 0 || milliseconds > maxMinViewMs) {
    error = "--min-view-ms takes whole milliseconds from 0 to " + std::to_string(maxMinViewMs) + ", not \"" + value +
            "\"";
    return false;
  }
  options.minViewMs = static_cast<int>(milliseconds);
  return true;
}

const ValueOption valueOptions[] = {
    {"--resume", storeResultsFolder},
    {"--max-megapixels", storeMaxMegapixels},
    {"--ground-truth", storeGroundTruthFolder},
    {"--min-view-ms", storeMinViewMs},
    {"--feature-megapixels", storeFeatureMegapixels},
};

const ValueOption* valueOptionNamed(const std::string& argument) {
  for (const ValueOption& option : valueOptions) {
    if (argument == option.flag) return &option;
  }
  return nullptr;
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  std::vector<std::string> dataSets;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      dataSets.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      parsed.outcome = ParsedCommandLine::Outcome::help;
      return parsed;
    }
    if (const ValueOption* option = valueOptionNamed(argument)) {
      // An option without its value leaves the line without a data set
      // folder, as "--resume" alone always has.
      if (i + 1 == argc) {
        parsed.outcome = ParsedCommandLine::Outcome::wrongArgumentCount;
        parsed.error = std::string(option->flag) + " lacks its value";
        return parsed;
      }
      if (!option->store(argv[++i], parsed.options, parsed.error)) {
        parsed.outcome = ParsedCommandLine::Outcome::badOption;
        return parsed;
      }
      continue;
    }
    parsed.outcome = ParsedCommandLine::Outcome::badOption;
    parsed.error = "unknown option " + argument + " (a data set folder of that name follows \"--\")";
    return parsed;
  }
  if (dataSets.size() != 1) {
    parsed.outcome = ParsedCommandLine::Outcome::wrongArgumentCount;
    if (dataSets.empty() && parsed.options.resume) {
      parsed.error = "--resume takes the results folder, and the data set folder follows it";
    } else if (dataSets.size() > 1) {
      parsed.error = "one data set folder is taken, not " + std::to_string(dataSets.size());
    }
    return parsed;
  }
  parsed.options.dataSet = dataSets.front();
  return parsed;
}
