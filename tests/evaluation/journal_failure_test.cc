// A journal that cannot be written stops the answers until it can.
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "evaluation/evaluator.h"
#include "evaluation/session_replay.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "views/recording_display.h"

namespace fs = std::filesystem;

namespace {

// A scripted display that lets a test act just before a key is handed out.
class ActingDisplay : public RecordingDisplay {
 public:
  using RecordingDisplay::RecordingDisplay;
  int waitForKey() override {
    if (beforeKey) beforeKey(keysPlayed());
    return RecordingDisplay::waitForKey();
  }
  std::function<void(std::size_t keyIndex)> beforeKey;
};

// A landmark of one image: one pair per system.
struct OneImageSession {
  OneImageSession() {
    const cv::Mat photo = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
    fs::create_directories(temp.path() / "set/L");
    cv::imwrite(temp.file("set/L/a.png"), photo(cv::Rect(40, 60, 160, 120)));
    FileFinder().findImageFiles(imageFiles, temp.string() + "/set");
    fs::create_directories(temp.path() / "results/run");
    std::string error;
    journal = SessionJournal::create(journalPath(), listingOf(imageFiles, temp.string() + "/set"), error);
    EXPECT_TRUE(journal) << error;
  }
  std::string journalPath() const { return temp.file("results/run/session.journal"); }
  std::size_t answersInJournal() const { return readJournal(journalPath()).events.size(); }

  TempFolder temp;
  LandmarkMap imageFiles;
  std::unique_ptr<SessionJournal> journal;
};

SessionSettings journalled(const OneImageSession& session) {
  SessionSettings settings;
  settings.journal = session.journal.get();
  return settings;
}

int noticesShown(const RecordingDisplay& display) {
  int count = 0;
  for (const std::string& overlay : display.overlays) {
    count += overlay.rfind("No answer is taken: the journal cannot be written.\ncannot write the journal ", 0) == 0;
  }
  return count;
}

}  // namespace

TEST(JournalFailure, NoAnswerIsTakenUntilTheJournalIsWrittenAgain) {
  OneImageSession session;
  // HARRIS's answer meets a full disk; t fails again, y is no answer
  // now, and the disk has room again before the second t.
  ActingDisplay display({'y', 't', 'y', 't', 'n', 'y', 'n'});
  std::optional<FileSizeLimit> full(fs::file_size(session.journalPath()) + 5);
  display.beforeKey = [&](std::size_t keyIndex) {
    if (keyIndex == 3) full.reset();
  };
  Evaluator tester(display, ResultsRecorder(ResultsRecorder::ExistingFolder{session.temp.file("results/run")}),
                   journalled(session));
  EXPECT_TRUE(tester.run(session.imageFiles, listingOf(session.imageFiles, session.temp.string() + "/set")));
  full.reset();

  EXPECT_EQ(noticesShown(display), 2);
  EXPECT_EQ(display.overlays.back(), "");  // the notice is gone again
  const Journal journal = readJournal(session.journalPath());
  ASSERT_EQ(journal.events.size(), 4u);
  EXPECT_TRUE(journal.events[0].isMatch);
  EXPECT_EQ(journal.events[1].system, "KLT");
  EXPECT_FALSE(journal.events[1].isMatch);
  EXPECT_EQ(readFile(session.temp.file("results/run/L.csv")),
            "HARRIS,a\na,1,\nKLT,a\na,0,\nSIFT,a\na,1,\nSURF,a\na,0,\n");
}

TEST(JournalFailure, QuittingLeavesTheJournalAndTheFilesWithoutTheRefusedAnswer) {
  OneImageSession session;
  const std::string before = readFile(session.journalPath());
  ActingDisplay display({'y', 'q', 'y'});
  const FileSizeLimit full(before.size() + 5);
  Evaluator tester(display, ResultsRecorder(ResultsRecorder::ExistingFolder{session.temp.file("results/run")}),
                   journalled(session));
  EXPECT_FALSE(tester.run(session.imageFiles, listingOf(session.imageFiles, session.temp.string() + "/set")));
  EXPECT_EQ(display.keysPlayed(), 2u);
  EXPECT_EQ(readFile(session.journalPath()), before);
  EXPECT_FALSE(fs::exists(session.temp.file("results/run/L.csv")));
}

namespace {

class FailingDisplay : public RecordingDisplay {
 public:
  void show(const cv::Mat&, int, double) override { throw cv::Exception(cv::Error::StsNoMem, "out of memory", "show", "", 0); }
};

}  // namespace

// Not a journal failure, but the same path out of the session: an error
// of a library while a pair is computed or drawn names the pair.
TEST(PairFailure, EndsTheRunWithAnErrorNamingThePair) {
  OneImageSession session;
  FailingDisplay display;
  Evaluator tester(display, ResultsRecorder(ResultsRecorder::ExistingFolder{session.temp.file("results/run")}),
                   journalled(session));
  try {
    tester.run(session.imageFiles, listingOf(session.imageFiles, session.temp.string() + "/set"));
    FAIL() << "the error was swallowed";
  } catch (const std::runtime_error& error) {
    const std::string path = session.temp.string() + "/set/L/a.png";
    EXPECT_EQ(std::string(error.what()).rfind("the pair " + path + " and " + path + " (HARRIS) could not be computed "
                                              "or shown: ", 0),
              0u)
        << error.what();
  }
}
