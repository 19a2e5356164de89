#include "app/entry_point.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <opencv2/core/utility.hpp>

#include "dataset/file_finder.h"
#include "dataset/grey_image.h"
#include "dataset/large_photographs.h"
#include "app/command_line.h"
#include "app/console_relay.h"
#include "app/session_interruption.h"
#include "app/session_preparation.h"
#include "evaluation/evaluator.h"
#include "evaluation/pair_source.h"
#include "evaluation/photograph_identities.h"
#include "evaluation/session_resume.h"
#include "evaluation/session_systems.h"
#include "evaluation/session_walk.h"
#include "evidence/evidence_log.h"
#include "evidence/ground_truth.h"
#include "views/highgui_display.h"

namespace {

constexpr const char* resultsBaseFolder = "results/";
// 255 to the shell, unlike the other programs' 2: kept, since scripts written
// for the first versions may test for it.
constexpr int wrongArgumentsStatus = -1;
constexpr int failureStatus = 1;
// Two starts within one second get the same results folder; the second
// waits for a folder of its own rather than mix its answers into the first's.
constexpr int maxFolderAttempts = 5;

// Said whenever a session ends unfinished.
std::string advice;
// While a session runs, an exit from within a library (Qt's, when the X
// connection breaks) still says how to resume.
bool sessionRunning = false;

// The journal of the running session, whose folder may go away under it.
const SessionJournal* runningJournal = nullptr;

// How to resume, or, when the results folder went away, that nothing can be.
std::string endingAdvice() {
  if (runningJournal && runningJournal->isGone()) {
    return runningJournal->goneNotice() + "; no answer is recorded there any more, and nothing is left to resume "
                                          "from it";
  }
  return advice;
}

void sayHowToResumeAtExit() {
  if (sessionRunning) std::cerr << "matchjudge: the session ended unfinished; " << endingAdvice() << std::endl;
}

void prepareResumeAdvice(const char* program, const std::string& resultsFolder, const CommandLine& options) {
  advice = resumeAdvice(program, resultsFolder, options.dataSet);
  if (!options.groundTruthFolder.empty()) {
    const std::filesystem::path folder = std::filesystem::absolute(options.groundTruthFolder).lexically_normal();
    advice += " --ground-truth " + shellQuoted(folder.string());
  }
  if (options.minViewMs != CommandLine().minViewMs) advice += " --min-view-ms " + std::to_string(options.minViewMs);
  if (options.featureMegapixels > 0) {
    std::ostringstream megapixels;
    megapixels << options.featureMegapixels;
    advice += " --feature-megapixels " + megapixels.str();
  }
  // The journal names the judged systems; the outside ones need their files.
  for (const ExternalSystemFiles& system : options.externalSystems) {
    const auto absolute = [](const std::string& path) {
      return std::filesystem::absolute(path).lexically_normal().string();
    };
    advice += " --features " + shellQuoted(system.name + "=" + absolute(system.features));
    if (!system.matches.empty()) advice += " --matches " + shellQuoted(system.name + "=" + absolute(system.matches));
  }
  // Another limit would judge a large image otherwise than before.
  if (options.maxMegapixels != CommandLine().maxMegapixels) {
    std::ostringstream megapixels;
    megapixels << options.maxMegapixels;
    advice += " --max-megapixels " + megapixels.str();
  }
  endOnInterruption(advice, resultsFolder + SessionJournal::fileName);
  static const bool registered = std::atexit(sayHowToResumeAtExit) == 0;
  (void)registered;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

int fail(const std::string& message) {
  std::cerr << "matchjudge: " << message << std::endl;
  return failureStatus;
}

void printWarnings(const FileFinder& fileFinder) {
  for (const std::string& warning : fileFinder.warnings) std::cerr << "matchjudge: warning: " << warning << std::endl;
}

// The ground truth in folder, when one is given; false (error says why)
// when a file in it cannot be used.
bool loadGroundTruth(const std::string& folder, const LandmarkMap& imageFiles, GroundTruth& truth,
                     std::string& error) {
  if (folder.empty()) return true;
  try {
    truth = readGroundTruth(folder, imageFiles);
  } catch (const GroundTruthError& groundTruthError) {
    error = std::string("ground truth: ") + groundTruthError.what();
    return false;
  }
  if (truth.empty()) {
    std::cerr << "matchjudge: warning: " << folder
              << " has no ground truth for any landmark (no subfolder named like one holds a homography file)"
              << std::endl;
  }
  return true;
}

// The systems named, opened and checked against the data set, each outside
// one described on the console; false (error says why) when one cannot be
// judged.
bool openSystems(const std::vector<std::string>& names, const CommandLine& options, const LandmarkMap& imageFiles,
                 const std::string& folder, SessionSystems& systems, std::string& error) {
  try {
    systems = openSessionSystems(names, options.externalSystems, sizedImagesOf(imageFiles, folder));
  } catch (const ExternalInputError& externalError) {
    error = externalError.what();
    return false;
  }
  for (const auto& system : systems.opened) std::cout << describeExternalSystem(*system) << std::endl;
  return true;
}

// The built-in systems chosen, then the outside ones.
std::vector<std::string> systemsToStart(const CommandLine& options) {
  std::vector<std::string> names = options.systems;
  for (const ExternalSystemFiles& system : options.externalSystems) names.push_back(system.name);
  return names;
}

std::unique_ptr<SessionJournal> startJournal(ResultsRecorder& recorder, const JournalListing& listing,
                                             const PhotographIdentities& photographs, double featureMegapixels,
                                             const std::vector<std::string>& systems, std::string& error) {
  for (int attempt = 1;; ++attempt) {
    const std::string path = recorder.resultsFolder + SessionJournal::fileName;
    // The four built-in systems keep the journal that names none.
    const std::vector<std::string> named = systems == builtInSystemNames() ? std::vector<std::string>() : systems;
    auto journal = SessionJournal::create(path, listing, photographs, error, featureMegapixels, named);
    std::error_code ignored;
    if (journal || attempt == maxFolderAttempts || !std::filesystem::exists(path, ignored)) return journal;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    recorder = ResultsRecorder(resultsBaseFolder);
  }
}

// Takes back the results folder of a start that cannot go on, and the base
// folder when nothing else is in it; what another session wrote stays.
void discardResultsFolder(const ResultsRecorder& recorder) {
  std::error_code ignored;
  std::filesystem::remove(recorder.resultsFolder + EvidenceLog::folderName, ignored);
  std::filesystem::remove(recorder.resultsFolder, ignored);
  std::filesystem::remove(resultsBaseFolder, ignored);
}

// Why a session with imageFiles to judge cannot show them; empty when it can.
std::string missingDisplay(const LandmarkMap& imageFiles) {
  std::string why;
  if (imageFiles.empty() || displayIsThere(why)) return "";
  return "no display to show the pairs on: " + why +
         " (run matchjudge in a desktop session, through ssh -X, or under xvfb-run)";
}

// What the evaluator is run with: the session's files and the operator's options.
SessionSettings sessionSettings(const CommandLine& options, SessionJournal* journal, const ResumePlan* resumePlan,
                                EvidenceLog* evidence, const GroundTruth& groundTruth, const SessionSystems& systems) {
  SessionSettings settings;
  settings.systems = systems.judged;
  settings.journal = journal;
  settings.resumePlan = resumePlan;
  settings.evidence = evidence;
  settings.groundTruth = &groundTruth;
  settings.prefetch = prefetchFromEnvironment();
  settings.minimumView = std::chrono::milliseconds(options.minViewMs);
  settings.featureMegapixels = options.featureMegapixels;
  return settings;
}

// Judges the data set and ends the session as the operator ended it. The
// exit status is 1 when an answer or a block could not be written.
int judge(Evaluator& tester, PictureDisplay& display, const LandmarkMap& imageFiles, const JournalListing& listing,
          const SessionJournal& journal) {
  bool finished = false;
  sessionRunning = true;
  runningJournal = &journal;
  try {
    finished = tester.run(imageFiles, listing);
  } catch (const std::exception& error) {
    sessionRunning = false;
    return fail(std::string(error.what()) + "; " + endingAdvice());
  }
  sessionRunning = false;
  if (journal.isGone()) return fail(endingAdvice());
  const bool blocksWritten = tester.recorder.writeKeptBlocks();
  if (journal.hasFailedRecord()) {
    return fail("the journal could not take the last answer, which is to be given again; " + advice);
  }
  if (!finished) {
    std::cerr << "matchjudge: the window was closed; " << advice << std::endl;
    return blocksWritten ? 0 : failureStatus;
  }
  if (!blocksWritten) {
    return fail("results blocks could not be written, and resuming writes them from the journal; " + advice);
  }
  // Nothing is left to resume: Ctrl+C at the last key wait just ends.
  stopEndingOnInterruption();
  tester.viewer.showFinished(std::filesystem::absolute(tester.recorder.resultsFolder).lexically_normal().string());
  display.waitForKey();
  return 0;
}

int startSession(const char* program, const CommandLine& options) {
  FileFinder fileFinder;
  HighguiDisplay display;
  ResultsRecorder recorder(resultsBaseFolder);
  if (!recorder.hasResultsFolder()) {
    return fail("cannot create the results folder " + recorder.resultsFolder + ": " + recorder.folderError);
  }
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(options.dataSet);
  std::cout << "Using data set folder: " << folder << std::endl;
  fileFinder.findImageFiles(imageFiles, folder);
  printWarnings(fileFinder);
  if (options.featureMegapixels == 0) {
    if (const auto large = firstPhotographAbove(imageFiles, suggestedFeatureMegapixels)) {
      std::cerr << featureMegapixelsHint(*large) << std::endl;
    }
  }

  // The ground truth must be usable, the folder must be able to keep every
  // answer and its evidence, and the pairs must have a window, before the
  // first pair is shown.
  std::string error;
  GroundTruth groundTruth;
  SessionSystems systems;
  std::unique_ptr<SessionJournal> journal;
  std::unique_ptr<EvidenceLog> evidence;
  const JournalListing listing = listingOf(imageFiles, folder);
  if (loadGroundTruth(options.groundTruthFolder, imageFiles, groundTruth, error) &&
      openSystems(systemsToStart(options), options, imageFiles, folder, systems, error)) {
    journal = startJournal(recorder, listing, identifyPhotographs(imageFiles, folder), options.featureMegapixels,
                           systemNamesOf(systems.judged), error);
  }
  if (journal && landmarkFilesCanBeMade(recorder, imageFiles, error)) error = missingDisplay(imageFiles);
  if (journal && error.empty()) evidence = EvidenceLog::create(EvidenceLog::pathFor(recorder.resultsFolder), error);
  if (!evidence) {
    if (journal) {
      journal.reset();
      std::filesystem::remove(recorder.resultsFolder + SessionJournal::fileName);
    }
    discardResultsFolder(recorder);
    return fail(error);
  }
  Evaluator tester(display, std::move(recorder),
                   sessionSettings(options, journal.get(), nullptr, evidence.get(), groundTruth, systems));
  prepareResumeAdvice(program, tester.recorder.resultsFolder, options);
  return judge(tester, display, imageFiles, listing, *journal);
}

// Why a resume with options cannot compute features as the session in
// journal did; empty when it can.
std::string otherFeatureSize(const CommandLine& options, const Journal& journal) {
  if (options.featureMegapixels == 0 || options.featureMegapixels == journal.featureMegapixels) return "";
  std::ostringstream why;
  why << "the session computed its features ";
  if (journal.featureMegapixels > 0) {
    why << "with --feature-megapixels " << journal.featureMegapixels;
  } else {
    why << "at the photographs' own size";
  }
  why << ", not with --feature-megapixels " << options.featureMegapixels
      << "; resume without the option to go on as it did";
  return why.str();
}

int resumeSession(const char* program, const CommandLine& commandLine) {
  CommandLine options = commandLine;
  const std::string& resultsFolder = options.resultsFolder;
  FileFinder fileFinder;
  LandmarkMap imageFiles;
  const std::string folder = fileFinder.resolveFolder(options.dataSet);
  fileFinder.findImageFiles(imageFiles, folder);
  printWarnings(fileFinder);

  ResultsRecorder recorder(ResultsRecorder::ExistingFolder{resultsFolder});
  const std::string journalPath = recorder.resultsFolder + SessionJournal::fileName;
  std::string error;
  // Taken first, so that a second resume of the folder stops here at once.
  const std::unique_ptr<SessionJournal> journal = SessionJournal::take(journalPath, error);
  if (!journal) return fail("cannot resume " + resultsFolder + ": " + error);
  SessionResume resume;
  EvidenceResume evidenceResume;
  try {
    resume = prepareResume(resultsFolder, imageFiles, folder);
    evidenceResume =
        planEvidenceResume(EvidenceLog::pathIn(recorder.resultsFolder), journalAnswers(resume.journal));
  } catch (const std::runtime_error& resumeError) {  // JournalError, EvidenceError
    return fail("cannot resume " + resultsFolder + ": " + resumeError.what());
  }
  error = otherFeatureSize(options, resume.journal);
  if (!error.empty()) return fail("cannot resume " + resultsFolder + ": " + error);
  options.featureMegapixels = resume.journal.featureMegapixels;
  if (!resume.journal.identifiesPhotographs()) {
    std::cerr << "matchjudge: warning: " << journalPath
              << " is of an earlier version, without the photographs' sizes and content hashes: a photograph "
                 "changed since the session began cannot be told"
              << std::endl;
  } else {
    const std::string changed = changedPhotograph(resume.journal.photographs, identifyPhotographs(imageFiles, folder));
    if (!changed.empty()) return fail("cannot resume " + resultsFolder + ": " + changed);
  }
  GroundTruth groundTruth;
  if (!loadGroundTruth(options.groundTruthFolder, imageFiles, groundTruth, error)) return fail(error);
  const std::vector<std::string> judged = systemsOrBuiltIn(resume.journal.systems);
  std::vector<std::string> judgedBuiltIn;
  for (const std::string& name : judged) {
    if (featureSystemIndex(name) >= 0) judgedBuiltIn.push_back(name);
  }
  if (options.systemsGiven && judgedBuiltIn != options.systems) {
    return fail("cannot resume " + resultsFolder + ": its session judged " + joined(judged) +
                "; leave out --systems, the journal names them");
  }
  SessionSystems systems;
  if (!openSystems(judged, options, imageFiles, folder, systems, error)) {
    return fail("cannot resume " + resultsFolder + ": " + error);
  }
  // A session with nothing left to judge needs no window.
  const SessionWalk walk(imageFiles, judged);
  const bool nothingLeft = walk.isEnd(walk.pairAt(resume.plan.answers.size()));
  error = nothingLeft ? "" : missingDisplay(imageFiles);
  if (!error.empty()) return fail(error);
  if (resume.journal.tornLastLine) {
    std::cerr << "matchjudge: warning: the last line of " << journalPath
              << " was cut off while it was written; it is dropped" << std::endl;
  }
  if (!journal->continueAfter(resume.journal.wholeLinesLength, error)) return fail(error);
  if (!writeMissingBlocks(resume)) return failureStatus;
  const std::unique_ptr<EvidenceLog> evidence = EvidenceLog::resume(evidenceResume, error);
  if (!evidence) return fail(error);
  if (evidenceResume.missingRows > 0) {
    std::cerr << "matchjudge: warning: " << evidenceResume.path << " lacks the evidence on "
              << evidenceResume.missingRows << " answer(s) of the journal, given as the session ended" << std::endl;
  }
  if (nothingLeft) {
    std::cerr << "matchjudge: every pair of " << recorder.resultsFolder
              << " is judged already; nothing is left to resume" << std::endl;
    return 0;
  }

  std::cerr << "matchjudge: resuming " << recorder.resultsFolder << " with " << resume.plan.answers.size()
            << " answers from its journal" << std::endl;
  std::cout << "Using data set folder: " << folder << std::endl;
  HighguiDisplay display;
  Evaluator tester(display, std::move(recorder),
                   sessionSettings(options, journal.get(), &resume.plan, evidence.get(), groundTruth, systems));
  prepareResumeAdvice(program, tester.recorder.resultsFolder, options);
  return judge(tester, display, imageFiles, resume.journal.listing, *journal);
}

// Under a limit of the address space (ulimit -v), each thread's stack
// counts against it, and OpenCV's thread pool (TBB), when it cannot start a
// worker, throws from a thread of its own, where nothing can catch it and
// the process aborts. There OpenCV computes in the thread that calls it, and
// a failed allocation is an error the session reports.
void runOpenCvInTheCallingThreadUnderAnAddressSpaceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) cv::setNumThreads(0);
}

}  // namespace

int runMatchjudge(int argc, char** argv) {
  // A reader of standard output that goes away (head, less then q) costs
  // console lines, never the session.
  std::signal(SIGPIPE, SIG_IGN);
  // A file that may grow no further (ulimit -f) is a failed write, as on a
  // full disk, which the session survives.
  std::signal(SIGXFSZ, SIG_IGN);
  openMissingStandardDescriptors();
  const ParsedCommandLine parsed = parseCommandLine(argc, argv);
  switch (parsed.outcome) {
    case ParsedCommandLine::Outcome::help:
      std::cout << commandLineUsage();
      return 0;
    case ParsedCommandLine::Outcome::wrongArgumentCount:
      std::cout << "Incorrect parameters, please enter a image data set folder " << std::endl;
      if (!parsed.error.empty()) std::cerr << "matchjudge: " << parsed.error << std::endl;
      return wrongArgumentsStatus;
    case ParsedCommandLine::Outcome::badOption:
      std::cerr << "matchjudge: " << parsed.error << "; see matchjudge --help" << std::endl;
      return wrongArgumentsStatus;
    case ParsedCommandLine::Outcome::run:
      break;
  }
  const CommandLine& options = parsed.options;
  runOpenCvInTheCallingThreadUnderAnAddressSpaceLimit();
  limitImagePixels(static_cast<std::uint64_t>(options.maxMegapixels * pixelsPerMegapixel));
  ConsoleRelay console;
  int status = failureStatus;
  try {
    status = options.resume ? resumeSession(argv[0], options) : startSession(argv[0], options);
  } catch (const std::exception& error) {
    // What the system refuses before or after the pairs (a thread under a
    // low ulimit -v, memory) ends the program with its reason, not an abort.
    status = fail(std::string("cannot go on: ") + error.what() + (advice.empty() ? "" : "; " + advice));
  }
  const std::string consoleLoss = consoleLossNotice(console.finish());
  if (!consoleLoss.empty()) std::cerr << "matchjudge: " << consoleLoss << std::endl;
  return status;
}
