/*
 * Runs the program from its arguments to its exit status. The parsed command line leads either to
 * a new session, which scans the data set and creates a results folder and journal, or to a
 * resumed one, which rebuilds its plan from an existing journal. Both then give an evaluator the
 * recorder and the open journal, set the resume advice and share the same judging step. The pixel
 * limit is set before either path begins, because it has to precede the first image read.
 */
#include "evaluation/entry_point.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "dataset/file_finder.h"
#include "dataset/grey_image.h"
#include "evaluation/command_line.h"
#include "evaluation/evaluator.h"
#include "evaluation/session_interruption.h"
#include "evaluation/session_resume.h"
#include "views/highgui_display.h"

namespace {

constexpr const char* resultsBaseFolder = "results/";
constexpr int wrongArgumentsStatus = -1;
constexpr int failureStatus = 1;
// Two starts within one second get the same results folder; the second
// waits for a folder of its own rather than mix its answers into the first's.
constexpr int maxFolderAttempts = 5;

// Said whenever a session ends unfinished.
std::string advice;

// Called once the final results folder is known, since the advice names it. The same text serves
// an interruption and a closed window.
void prepareResumeAdvice(const char* program, const std::string& resultsFolder, const std::string& dataSet) {
  advice = resumeAdvice(program, resultsFolder, dataSet);
  endOnInterruption(advice);
}

// Creates the journal in the recorder's folder, or returns null after printing the error. The
// recorder is taken by reference because a retry replaces it, so the caller goes on with the
// folder that holds the journal.
std::unique_ptr<SessionJournal> startJournal(ResultsRecorder& recorder, const JournalListing& listing) {
  std::string error;
  for (int attempt = 1;; ++attempt) {
    const std::string path = recorder.resultsFolder + SessionJournal::fileName;
    auto journal = SessionJournal::create(path, listing, error);
    std::error_code ignored;
    // Only a journal that already exists is worth another try; any other failure ends the loop at
    // once. Five attempts mean at most four waits.
    if (journal || attempt == maxFolderAttempts || !std::filesystem::exists(path, ignored)) {
      if (!journal) std::cerr << "matchjudge: " << error << std::endl;
      return journal;
    }
    // The wait lets the clock reach another second, so that the new recorder gets a different
    // folder name.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    recorder = ResultsRecorder(resultsBaseFolder);
  }
}

// Judges the data set and ends the session as the operator ended it.
int judge(Evaluator& tester, PictureDisplay& display, const LandmarkMap& imageFiles, const std::string& folder) {
  // A session stopped early also ends with status 0: its answers are in the journal and can be
  // resumed.
  if (!tester.run(imageFiles, folder)) {
    std::cerr << "matchjudge: the window was closed; " << advice << std::endl;
    return 0;
  }
  // Nothing is left to resume: Ctrl+C at the last key wait just ends.
  stopEndingOnInterruption();
  display.waitForKey();
  return 0;
}

int startSession(const char* program, const std::string& argument) {
  FileFinder fileFinder;
  HighguiDisplay display;
  ResultsRecorder recorder(resultsBaseFolder);
  if (!recorder.hasResultsFolder()) {
    std::cerr << "matchjudge: cannot create the results folder " << recorder.resultsFolder << std::endl;
    return failureStatus;
  }
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(argument);
  std::cout << "Using data set folder: " << folder << std::endl;
  fileFinder.findImageFiles(imageFiles, folder);

  // Declared before the evaluator, which keeps only a plain pointer to it, so the journal is
  // destroyed after it.
  const std::unique_ptr<SessionJournal> journal = startJournal(recorder, listingOf(imageFiles, folder));
  if (!journal) return failureStatus;
  Evaluator tester(display, std::move(recorder), journal.get());
  // The recorder has been moved from, so the folder is read from the evaluator's own copy. The
  // argument is passed as typed, not as resolved.
  prepareResumeAdvice(program, tester.recorder.resultsFolder, argument);
  return judge(tester, display, imageFiles, folder);
}

// Checks the journal against the data set as scanned now before anything is opened for writing, so
// a refused resume leaves the folder as it was.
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
  // Takes up the given folder instead of creating a new one, so further answers join the earlier
  // ones.
  ResultsRecorder recorder(ResultsRecorder::ExistingFolder{resultsFolder});
  const std::string journalPath = recorder.resultsFolder + SessionJournal::fileName;
  if (resume.journal.tornLastLine) {
    std::cerr << "matchjudge: warning: the last line of " << journalPath
              << " was cut off while it was written; it is dropped" << std::endl;
  }
  std::string error;
  // The length covers whole lines only, so new lines follow the last complete one rather than a
  // torn rest.
  const std::unique_ptr<SessionJournal> journal =
      SessionJournal::reopen(journalPath, resume.journal.wholeLinesLength, error);
  if (!journal) {
    std::cerr << "matchjudge: " << error << std::endl;
    return failureStatus;
  }
  // Blocks the journal holds but the landmark files lack are written before judging goes on, as
  // the evaluator then continues from the first unanswered pair.
  if (!writeMissingBlocks(resume)) return failureStatus;

  std::cerr << "matchjudge: resuming " << recorder.resultsFolder << " with " << resume.plan.answers.size()
            << " answers from its journal" << std::endl;
  std::cout << "Using data set folder: " << folder << std::endl;
  // The evaluator keeps a pointer to the plan, so the resume data must live until judging ends.
  Evaluator tester(display, std::move(recorder), journal.get(), &resume.plan);
  prepareResumeAdvice(program, tester.recorder.resultsFolder, argument);
  return judge(tester, display, imageFiles, folder);
}

}  // namespace

// Help and argument errors return from the switch; only a valid command line goes past it.
int runMatchjudge(int argc, char** argv) {
  const ParsedCommandLine parsed = parseCommandLine(argc, argv);
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::help:
      std::cout << commandLineUsage();
      return 0;
    case ParsedCommandLine::Outcome::wrongArgumentCount:
      std::cout << "Incorrect parameters, please enter a image data set folder " << std::endl;
      return wrongArgumentsStatus;
    case ParsedCommandLine::Outcome::badOption:
      std::cerr << "matchjudge: " << parsed.error << "; see matchjudge --help" << std::endl;
      return wrongArgumentsStatus;
    case ParsedCommandLine::Outcome::run:
      break;
  }
  const CommandLine& options = parsed.options;
  // Megapixels may be fractional: 0.5 becomes 500000 pixels, and any remaining fraction of a pixel
  // is cut off.
  limitImagePixels(static_cast<std::uint64_t>(options.maxMegapixels * pixelsPerMegapixel));
  if (options.resume) return resumeSession(argv[0], options.resultsFolder, options.dataSet);
  return startSession(argv[0], options.dataSet);
}
