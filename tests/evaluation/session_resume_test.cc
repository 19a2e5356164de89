#include "evaluation/session_resume.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const char* const systems[] = {"HARRIS", "KLT", "SIFT", "SURF"};
const std::string harrisBlock = "HARRIS,a,b\na,1,0,\nb,0,1,\n";

// A results folder whose journal completed HARRIS of landmark bridge and
// answered one pair of KLT.
struct Interrupted {
  TempFolder temp;
  std::string folder = temp.string() + "/set";
  std::string results = temp.string() + "/results/run/";
  LandmarkMap imageFiles = {{"bridge", {folder + "/bridge/a.png", folder + "/bridge/b.png"}}};

  Interrupted() {
    fs::create_directories(results);
    std::string error;
    auto journal = SessionJournal::create(results + SessionJournal::fileName, listingOf(imageFiles, folder), error);
    const bool answers[] = {true, false, false, true};
    for (int pair = 0; pair < 4; ++pair) {
      journal->recordJudgement("bridge", systems[0], pair < 2 ? "bridge/a.png" : "bridge/b.png",
                               pair % 2 ? "bridge/b.png" : "bridge/a.png", answers[pair]);
    }
    journal->recordJudgement("bridge", systems[1], "bridge/a.png", "bridge/a.png", true);
  }
};

}  // namespace

TEST(SessionResume, ABlockTheJournalCompletesIsAddedToItsFile) {
  Interrupted run;
  const SessionResume resume = prepareResume(run.results, run.imageFiles, run.folder);
  EXPECT_EQ(resume.missingBlocks, (std::map<std::string, std::string>{{run.results + "bridge.csv", harrisBlock}}));
  EXPECT_EQ(resume.plan.answers, (std::vector<bool>{true, false, false, true, true}));
  ASSERT_TRUE(writeMissingBlocks(resume));
  EXPECT_EQ(readFile(run.results + "bridge.csv"), harrisBlock);
}

TEST(SessionResume, ABlockAlreadyInItsFileIsLeftAlone) {
  Interrupted run;
  run.temp.write("results/run/bridge.csv", harrisBlock);
  EXPECT_TRUE(prepareResume(run.results, run.imageFiles, run.folder).missingBlocks.empty());
}

TEST(SessionResume, ABlockCutOffWhileWrittenIsCompleted) {
  Interrupted run;
  run.temp.write("results/run/bridge.csv", harrisBlock.substr(0, 15));
  const SessionResume resume = prepareResume(run.results, run.imageFiles, run.folder);
  ASSERT_TRUE(writeMissingBlocks(resume));
  EXPECT_EQ(readFile(run.results + "bridge.csv"), harrisBlock);
}

TEST(SessionResume, AFileThatDisagreesWithTheJournalChangesNothing) {
  Interrupted run;
  run.temp.write("results/run/bridge.csv", "HARRIS,a,b\na,1,1,\nb,0,1,\n");
  const std::string journalBefore = readFile(run.results + SessionJournal::fileName);
  EXPECT_THROW(prepareResume(run.results, run.imageFiles, run.folder), JournalError);
  EXPECT_EQ(readFile(run.results + "bridge.csv"), "HARRIS,a,b\na,1,1,\nb,0,1,\n");
  EXPECT_EQ(readFile(run.results + SessionJournal::fileName), journalBefore);
}

TEST(SessionResume, AFolderWithoutAJournalIsRefused) {
  TempFolder temp;
  try {
    prepareResume(temp.string(), {}, "set");
    FAIL();
  } catch (const JournalError& error) {
    EXPECT_NE(std::string(error.what()).find("session.journal"), std::string::npos);
  }
}
