#pragma once

#include <string>
#include <vector>

#include "dataset/grey_image.h"
#include "external/external_system.h"
#include "features/feature_system.h"

// The command line of matchjudge:
//
//   matchjudge [OPTIONS] DATASET
//   matchjudge [OPTIONS] --resume RESULTS_FOLDER DATASET
//   matchjudge --help
//
// An option with a value takes it from the next argument. Every other
// argument that starts with "-" is an option; after "--" every argument is
// a folder, so that a folder named "-rf" can be given.

struct CommandLine {
  std::string dataSet;        // the data set folder as typed
  bool resume = false;        // --resume: continue an interrupted session
  std::string resultsFolder;  // --resume's folder of that session
  // --max-megapixels: images above it are not decoded
  double maxMegapixels = defaultMaxImagePixels / pixelsPerMegapixel;
  // --ground-truth: the folder of the landmarks' homographies; empty for none
  std::string groundTruthFolder;
  // --min-view-ms: how long a new pair is on screen before its keys count,
  // in milliseconds; 0 lets them count at once
  int minViewMs = 250;
  // --feature-megapixels: features computed on copies of the photographs
  // scaled to at most this many megapixels; 0 for their own size
  double featureMegapixels = 0;
  // --systems: the built-in systems to judge, in this order
  std::vector<std::string> systems = builtInSystemNames();
  bool systemsGiven = false;
  // --features NAME=FILE and --matches NAME=FILE: outside systems, judged
  // after the built-in ones in the order they are first named
  std::vector<ExternalSystemFiles> externalSystems;
};

struct ParsedCommandLine {
  enum class Outcome {
    run,                 // options holds what to do
    help,                // the usage was asked for
    wrongArgumentCount,  // no data set folder, or more than one; error may say more
    badOption,           // an unknown option, or a value that is unusable; error says why
  };
  Outcome outcome = Outcome::run;
  CommandLine options;
  std::string error;
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The longest --min-view-ms, a minute: more is taken for a typing slip.
constexpr int maxMinViewMs = 60000;

// What --help prints.
std::string commandLineUsage();
