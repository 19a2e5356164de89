#include "evaluation/entry_point.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "dataset/file_finder.h"
#include "evaluation/evaluator.h"
#include "evaluation/session_resume.h"
#include "views/highgui_display.h"

namespace {

constexpr const char* resultsBaseFolder = "results/";
constexpr const char* resumeFlag = "--resume";
constexpr int wrongArgumentsStatus = -1;
constexpr int failureStatus = 1;
constexpr int interruptedStatus = 130;  // as shells report a death by SIGINT
// Two starts within one second get the same results folder; the second
// waits for a folder of its own rather than mix its answers into the first's.
constexpr int maxFolderAttempts = 5;

const char* const usage =
    "Usage: matchjudge DATASET\n"
    "       matchjudge --resume RESULTS_FOLDER DATASET\n"
    "\n"
    "Judge, pair by pair, how well the HARRIS, KLT, SIFT and SURF pipelines match\n"
    "the photographs of every landmark of DATASET (every folder that directly holds\n"
    "files is one landmark). Answers go to results/<start time>/<landmark>.csv and,\n"
    "the moment they are given, to the journal session.journal beside them;\n"
    "--resume continues an interrupted session where it stopped.\n"
    "\n"
    "Keys in the window \"Correspond\":\n"
    "  y  the pair is matched correctly     n  it is not\n"
    "  u  take back the previous answer of the row\n"
    "  d  filtered matches (the first view)  f  all matches\n"
    "  k  keypoints    c  the two images alone    m  OpenCV's FLANN matches\n"
    "  ,  darker marks    .  lighter marks\n";

bool asksForHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

std::string shellQuoted(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:+,@%") ==
                           std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How to carry on, for the line that ends an unfinished session; kept
// ready for the SIGINT handler, which may only write it.
std::string resumeAdvice;
std::string interruptedLine;

void onInterrupt(int) {
  const ssize_t ignored = ::write(STDERR_FILENO, interruptedLine.data(), interruptedLine.size());
  (void)ignored;
  ::_exit(interruptedStatus);
}

void prepareResumeAdvice(const char* program, const std::string& resultsFolder, const std::string& dataSet) {
  resumeAdvice = "every answer given is in the journal; resume with: " + shellQuoted(program) + " " + resumeFlag +
                 " " + shellQuoted(resultsFolder) + " " + shellQuoted(dataSet);
  interruptedLine = "matchjudge: interrupted; " + resumeAdvice + "\n";
  std::signal(SIGINT, onInterrupt);
}

std::unique_ptr<SessionJournal> startJournal(Evaluator& tester, const JournalListing& listing) {
  std::string error;
  for (int attempt = 1;; ++attempt) {
    const std::string path = tester.recorder.resultsFolder + SessionJournal::fileName;
    auto journal = SessionJournal::create(path, listing, error);
    std::error_code ignored;
    if (journal || attempt == maxFolderAttempts || !std::filesystem::exists(path, ignored)) {
      if (!journal) std::cerr << "matchjudge: " << error << std::endl;
      return journal;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    tester.recorder = ResultsRecorder(resultsBaseFolder);
  }
}

// Judges the data set and ends the session as the operator ended it.
int judge(Evaluator& tester, PictureDisplay& display, const LandmarkMap& imageFiles, const std::string& folder) {
  if (!tester.run(imageFiles, folder)) {
    std::cerr << "matchjudge: the window was closed; " << resumeAdvice << std::endl;
    return 0;
  }
  // Nothing is left to resume: Ctrl+C at the last key wait just ends.
  std::signal(SIGINT, SIG_DFL);
  display.waitForKey();
  return 0;
}

int startSession(const char* program, const std::string& argument) {
  FileFinder fileFinder;
  HighguiDisplay display;
  Evaluator tester(display, ResultsRecorder(resultsBaseFolder));
  if (!tester.recorder.hasResultsFolder()) {
    std::cerr << "matchjudge: cannot create the results folder " << tester.recorder.resultsFolder << std::endl;
    return failureStatus;
  }
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(argument);
  std::cout << "Using data set folder: " << folder << std::endl;
  fileFinder.findImageFiles(imageFiles, folder);

  const std::unique_ptr<SessionJournal> journal = startJournal(tester, listingOf(imageFiles, folder));
  if (!journal) return failureStatus;
  tester.journal = journal.get();
  prepareResumeAdvice(program, tester.recorder.resultsFolder, argument);
  return judge(tester, display, imageFiles, folder);
}

int resumeSession(const char* program, const std::string& resultsFolder, const std::string& argument) {
  FileFinder fileFinder;
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(argument);
  fileFinder.findImageFiles(imageFiles, folder);

  SessionResume resume;
  try {
    resume = prepareResume(resultsFolder, imageFiles, folder);
  } catch (const JournalError& error) {
    std::cerr << "matchjudge: cannot resume " << resultsFolder << ": " << error.what() << std::endl;
    return failureStatus;
  }
  HighguiDisplay display;
  Evaluator tester(display, ResultsRecorder(ResultsRecorder::ExistingFolder{resultsFolder}));
  const std::string journalPath = tester.recorder.resultsFolder + SessionJournal::fileName;
  if (resume.journal.tornLastLine) {
    std::cerr << "matchjudge: warning: the last line of " << journalPath
              << " was cut off while it was written; it is dropped" << std::endl;
  }
  std::string error;
  const std::unique_ptr<SessionJournal> journal =
      SessionJournal::reopen(journalPath, resume.journal.wholeLinesLength, error);
  if (!journal) {
    std::cerr << "matchjudge: " << error << std::endl;
    return failureStatus;
  }
  if (!writeMissingBlocks(resume)) return failureStatus;

  std::cerr << "matchjudge: resuming " << tester.recorder.resultsFolder << " with " << answerCount(resume.plan)
            << " answers from its journal" << std::endl;
  std::cout << "Using data set folder: " << folder << std::endl;
  tester.journal = journal.get();
  tester.resumePlan = &resume.plan;
  prepareResumeAdvice(program, tester.recorder.resultsFolder, argument);
  return judge(tester, display, imageFiles, folder);
}

}  // namespace

int runMatchjudge(int argc, char** argv) {
  if (argc == 2 && asksForHelp(argv[1])) {
    std::cout << usage;
    return 0;
  }
  const bool resuming = argc >= 2 && std::strcmp(argv[1], resumeFlag) == 0;
  if (resuming && argc == 4) return resumeSession(argv[0], argv[2], argv[3]);
  // "--resume" without its two arguments is no data set folder.
  if (argc != 2 || resuming) {
    std::cout << "Incorrect parameters, please enter a image data set folder " << std::endl;
    return wrongArgumentsStatus;
  }
  return startSession(argv[0], argv[1]);
}
