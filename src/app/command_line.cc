/*
 * Turns the program's arguments into a ParsedCommandLine and writes the help text.
 * parseCommandLine walks the arguments once from left to right, collects folders, and passes each
 * option's value to the store function that the valueOptions table lists for its flag. The store
 * functions write into one shared CommandLine or explain a refusal in error, and the first refusal
 * ends the parse. What depends on several options is checked by checkSystems after the walk, so
 * that options may come in any order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "views/window_keys.h"

// The defaults shown are read from a fresh CommandLine, so they follow the header, with the
// megapixels cut to a whole number. The flags are written out by hand: a new option needs its text
// here as well as its row in valueOptions.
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
    "  --systems LIST      the built-in systems to judge, in this order, separated\n"
    "                      by commas (default HARRIS,KLT,SIFT,SURF; none: only\n"
    "                      outside systems)\n"
    "  --features NAME=FILE\n"
    "                      also judge the outside system NAME, after the built-in\n"
    "                      ones, with its features from FILE: an HDF5 features file\n"
    "                      (a group per image named by its path in DATASET, with\n"
    "                      keypoints and descriptors) or a folder of\n"
    "                      <landmark>/<image>.yml.gz files; repeatable\n"
    "  --matches NAME=FILE the matches of NAME's pairs from an HDF5 matches file\n"
    "                      (groups NAME0/NAME1 with matches0) instead of matching\n"
    "                      its descriptors\n"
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
  // Returns false to end the parse, with error holding the message for the user.
  bool (*store)(const std::string& value, CommandLine& options, std::string& error);
};

bool storeResultsFolder(const std::string& value, CommandLine& options, std::string&) {
  // resume is kept apart from the folder because parseCommandLine words its error for a lacking
  // data set by it.
  options.resume = true;
  options.resultsFolder = value;
  return true;
}

// A number of megapixels above 0 for flag, or 0 (error says why).
double megapixelsOf(const char* flag, const std::string& value, std::string& error) {
  // strtod reports a value out of range through errno but does not clear it on success, so an
  // older error would look like a bad number.
  errno = 0;
  char* end = nullptr;
  const double megapixels = std::strtod(value.c_str(), &end);
  // Text left after the number is refused, so "12MP" fails at the M. strtod also accepts "inf" and
  // "nan"; isfinite refuses both, and nan would pass the comparison with 0.
  if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(megapixels) || megapixels <= 0) {
    error = std::string(flag) + " takes a number of megapixels above 0, not \"" + value + "\"";
    return 0;
  }
  return megapixels;
}

bool storeMaxMegapixels(const std::string& value, CommandLine& options, std::string& error) {
  options.maxMegapixels = megapixelsOf("--max-megapixels", value, error);
  // 0 can stand for failure because megapixelsOf accepts no value of 0 or below. The failed 0
  // stays in options, which does no harm as the parse ends with badOption.
  return options.maxMegapixels > 0;
}

bool storeFeatureMegapixels(const std::string& value, CommandLine& options, std::string& error) {
  // The default of 0, the photographs' own size, is had only by leaving the option out: a typed 0
  // is refused.
  options.featureMegapixels = megapixelsOf("--feature-megapixels", value, error);
  return options.featureMegapixels > 0;
}

bool storeGroundTruthFolder(const std::string& value, CommandLine& options, std::string& error) {
  // An empty folder means no ground truth in CommandLine, so accepting one would silently turn the
  // option off.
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
  // The range is checked while the value is still a long, so the cast to int below loses nothing.
  // 0 and 60000 pass; "250ms" and "2.5" fail on the text left over.
  if (value.empty() || *end != '\0' || errno != 0 || milliseconds < 0 || milliseconds > maxMinViewMs) {
    error = "--min-view-ms takes whole milliseconds from 0 to " + std::to_string(maxMinViewMs) + ", not \"" + value +
            "\"";
    return false;
  }
  options.minViewMs = static_cast<int>(milliseconds);
  return true;
}

// NAME=FILE into name and file.
bool splitNamedFile(const char* flag, const std::string& value, std::string& name, std::string& file,
                    std::string& error) {
  // The first "=" separates, so the file may contain more of them: "A=b=c" gives the name A and
  // the file "b=c". Neither side may be empty.
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
    error = std::string(flag) + " takes NAME=FILE, not \"" + value + "\"";
    return false;
  }
  name = value.substr(0, equals);
  file = value.substr(equals + 1);
  return true;
}

// The outside system named name, added when new.
ExternalSystemFiles& externalSystemNamed(CommandLine& options, const std::string& name) {
  // The reference returned points into the vector and is good only until the next system is added.
  // New systems go to the end, which keeps the order in which they were first named.
  for (ExternalSystemFiles& system : options.externalSystems) {
    if (system.name == name) return system;
  }
  options.externalSystems.push_back({name, "", ""});
  return options.externalSystems.back();
}

bool checkSystemName(const std::string& name, std::string& error) {
  // An empty fault means that the name can be used.
  error = outsideSystemNameFault(name);
  return error.empty();
}

// --features and --matches: a file of the outside system named, given once.
bool storeSystemFile(const char* option, std::string ExternalSystemFiles::*file, const std::string& value,
                     CommandLine& options, std::string& error) {
  std::string name, path;
  // Both checks come before externalSystemNamed, so a refused name adds no system.
  if (!splitNamedFile(option, value, name, path, error) || !checkSystemName(name, error)) return false;
  // The member pointer chooses between features and matches, so "--matches X=m.h5" and "--features
  // X=f.h5" fill the same entry in either order. An entry already filled can be told by its text,
  // since splitNamedFile lets no empty file through.
  std::string& stored = externalSystemNamed(options, name).*file;
  if (!stored.empty()) {
    error = std::string(option) + " names " + name + " twice";
    return false;
  }
  stored = path;
  return true;
}

bool storeFeatures(const std::string& value, CommandLine& options, std::string& error) {
  return storeSystemFile("--features", &ExternalSystemFiles::features, value, options, error);
}

bool storeMatches(const std::string& value, CommandLine& options, std::string& error) {
  return storeSystemFile("--matches", &ExternalSystemFiles::matches, value, options, error);
}

bool storeSystems(const std::string& value, CommandLine& options, std::string& error) {
  // The list starts as the built-in systems, so it is emptied before the named ones are added.
  // When --systems is repeated, the last one counts.
  options.systems.clear();
  options.systemsGiven = true;
  // "none" has this meaning only as the whole value; within a list it is looked up like any other
  // name.
  if (value == "none") return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    // For "SIFT,KLT" the comma is at 4, which gives SIFT and a next start of 5; no comma follows,
    // so the rest, KLT, is the last name. A comma at the end leaves an empty last name, which is
    // looked up too.
    const std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (featureSystemIndex(name) < 0) {
      error = "--systems takes built-in systems (HARRIS, KLT, SIFT, SURF) separated by commas, or none; not \"" +
              name + "\"";
      return false;
    }
    if (std::find(options.systems.begin(), options.systems.end(), name) != options.systems.end()) {
      error = "--systems names " + name + " twice";
      return false;
    }
    options.systems.push_back(name);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// A row here is all that parseCommandLine needs to recognize an option with a value.
const ValueOption valueOptions[] = {
    {"--resume", storeResultsFolder},
    {"--max-megapixels", storeMaxMegapixels},
    {"--ground-truth", storeGroundTruthFolder},
    {"--min-view-ms", storeMinViewMs},
    {"--feature-megapixels", storeFeatureMegapixels},
    {"--systems", storeSystems},
    {"--features", storeFeatures},
    {"--matches", storeMatches},
};

// What the options say together: every outside system has its features,
// and something is judged.
bool checkSystems(const CommandLine& options, std::string& error) {
  // A system named only by --matches has an entry without features. This can be told only after
  // the whole line is read, since --features may come later.
  for (const ExternalSystemFiles& system : options.externalSystems) {
    if (system.features.empty()) {
      error = "--matches " + system.name + "=" + system.matches + " needs --features " + system.name +
              "=FILE for the keypoints its matches index";
      return false;
    }
  }
  // storeSystems leaves the list empty for "none", which is fine as long as an outside system was
  // given.
  if (options.systems.empty() && options.externalSystems.empty()) {
    error = "--systems none leaves nothing to judge without --features";
    return false;
  }
  return true;
}

// Compares the whole argument, so "--resume=folder" is not found. The pointer leads into the
// constant table and stays good; nullptr means an unknown option.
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
    // A lone "-" and an empty argument count as folders. Since optionsEnded is tested first, a
    // second "--" is a folder as well.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      dataSets.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Help wins over whatever follows it, but not over an error before it: the walk has already
    // ended there.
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
      // The next argument is taken as the value whatever it looks like: "--resume --help" resumes
      // from a folder named "--help". On failure options may be partly filled, so the outcome has
      // to be looked at first.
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
  // Folders are counted after the walk, so options may also follow the data set. With no folder
  // and no --resume, error stays empty and the outcome alone tells what is wrong.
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
  // Reached only with exactly one data set, so a wrong number of folders is reported before
  // systems that do not fit together.
  if (!checkSystems(parsed.options, parsed.error)) parsed.outcome = ParsedCommandLine::Outcome::badOption;
  return parsed;
}
