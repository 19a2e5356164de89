#include "evaluation/entry_point.h"

#include <iostream>
#include <string>

#include "dataset/file_finder.h"
#include "evaluation/evaluator.h"
#include "views/highgui_display.h"

namespace {

constexpr const char* resultsBaseFolder = "results/";
constexpr int wrongArgumentsStatus = -1;
constexpr int noResultsFolderStatus = 1;

const char* const usage =
    "Usage: matchjudge DATASET\n"
    "\n"
    "Judge, pair by pair, how well the HARRIS, KLT, SIFT and SURF pipelines match\n"
    "the photographs of every landmark of DATASET (every folder that directly holds\n"
    "files is one landmark). Answers go to results/<start time>/<landmark>.csv.\n"
    "\n"
    "Keys in the window \"Correspond\":\n"
    "  y  the pair is matched correctly     n  it is not\n"
    "  u  take back the previous answer of the row\n"
    "  d  filtered matches (the first view)  f  all matches\n"
    "  k  keypoints    c  the two images alone    m  OpenCV's FLANN matches\n"
    "  ,  darker marks    .  lighter marks\n";

bool asksForHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace

int runMatchjudge(int argc, char** argv) {
  if (argc == 2 && asksForHelp(argv[1])) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cout << "Incorrect parameters, please enter a image data set folder " << std::endl;
    return wrongArgumentsStatus;
  }

  FileFinder fileFinder;
  HighguiDisplay display;
  Evaluator tester(display, resultsBaseFolder);
  if (!tester.recorder.hasResultsFolder()) {
    std::cerr << "matchjudge: cannot create the results folder " << tester.recorder.resultsFolder << std::endl;
    return noResultsFolderStatus;
  }
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(argv[1]);
  std::cout << "Using data set folder: " << folder << std::endl;
  fileFinder.findImageFiles(imageFiles, folder);

  if (tester.run(imageFiles)) display.waitForKey();
  return 0;
}
