/*
 * Each test writes a real journal into a temporary results folder, puts some state of the
 * landmark's CSV file beside it, and resumes. Resuming has two steps: prepareResume compares
 * journal and files and returns the texts to write, and writeMissingBlocks then writes them.
 * Whatever does not fit the journal must make the first step throw a JournalError, with the files
 * left as they were.
 */
#include "evaluation/session_resume.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const char* const systems[] = {"HARRIS", "KLT", "SIFT", "SURF"};
// A block is a header with the system and the column images, then one line per row image with 1
// for a match and 0 for none. Each answer is followed by a comma, the last one too.
const std::string harrisBlock = "HARRIS,a,b\na,1,0,\nb,0,1,\n";

// A results folder whose journal completed HARRIS of landmark bridge and
// answered one pair of KLT.
struct Interrupted {
  // Members are initialised in the order they are declared, so temp must stay first: the paths
  // after it, and then the image map, are built from it.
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
      // Pairs 0 to 3 become (a, a), (a, b), (b, a), (b, b), the row order of the walk. With the
      // answers 1, 0, 0, 1 they give exactly the text of harrisBlock.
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
  // The map holds the full new text per file. The single KLT answer is missing from it because its
  // block is incomplete, yet it appears as the fifth answer of the plan.
  EXPECT_EQ(resume.rebuiltFiles, (std::map<std::string, std::string>{{run.results + "bridge.csv", harrisBlock}}));
  EXPECT_EQ(resume.plan.answers, (std::vector<bool>{true, false, false, true, true}));
  ASSERT_TRUE(writeMissingBlocks(resume));
  EXPECT_EQ(readFile(run.results + "bridge.csv"), harrisBlock);
}

TEST(SessionResume, ABlockAlreadyInItsFileIsLeftAlone) {
  Interrupted run;
  run.temp.write("results/run/bridge.csv", harrisBlock);
  EXPECT_TRUE(prepareResume(run.results, run.imageFiles, run.folder).rebuiltFiles.empty());
}

TEST(SessionResume, ABlockCutOffWhileWrittenIsCompleted) {
  Interrupted run;
  // The header line takes 11 characters, so 15 keep it and "a,1,": the file stops in the middle of
  // row a, after its first answer.
  run.temp.write("results/run/bridge.csv", harrisBlock.substr(0, 15));
  const SessionResume resume = prepareResume(run.results, run.imageFiles, run.folder);
  ASSERT_TRUE(writeMissingBlocks(resume));
  EXPECT_EQ(readFile(run.results + "bridge.csv"), harrisBlock);
}

TEST(SessionResume, AFileThatDisagreesWithTheJournalChangesNothing) {
  Interrupted run;
  // The file says that (a, b) match where the journal says they do not. The text is otherwise a
  // well-formed block, so only comparing the answers can reveal it.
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

namespace {

// A results folder whose journal completed all four blocks of landmark L of
// the one image a, with the answers y n y y.
struct Completed {
  TempFolder temp;
  std::string folder = temp.string() + "/set";
  std::string results = temp.string() + "/results/run/";
  std::string file = results + "L.csv";
  LandmarkMap imageFiles = {{"L", {folder + "/L/a.png"}}};

  Completed() {
    fs::create_directories(results);
    std::string error;
    auto journal = SessionJournal::create(results + SessionJournal::fileName, listingOf(imageFiles, folder), error);
    for (const char* system : systems) {
      // The comparison goes through std::string because two char pointers would be compared by
      // address. Every system but KLT gets a yes.
      journal->recordJudgement("L", system, "L/a.png", "L/a.png", std::string(system) != "KLT");
    }
  }
};

const std::string harris = "HARRIS,a\na,1,\n", klt = "KLT,a\na,0,\n", sift = "SIFT,a\na,1,\n", surf = "SURF,a\na,1,\n";

// The text is what the landmark file holds before the resume; the journal is the same complete one
// in each case.
struct LandmarkFileCase {
  const char* what;
  std::string text;
  bool rebuilt;  // else refused
};

}  // namespace

class LandmarkFileOnResume : public testing::TestWithParam<LandmarkFileCase> {};

TEST_P(LandmarkFileOnResume, IsRebuiltFromTheJournalOrRefused) {
  Completed run;
  run.temp.write("results/run/L.csv", GetParam().text);
  // A refusal must leave the file byte for byte as it was found.
  if (!GetParam().rebuilt) {
    EXPECT_THROW(prepareResume(run.results, run.imageFiles, run.folder), JournalError);
    EXPECT_EQ(readFile(run.file), GetParam().text);
    return;
  }
  const SessionResume resume = prepareResume(run.results, run.imageFiles, run.folder);
  ASSERT_TRUE(writeMissingBlocks(resume));
  // Whatever part was left, the outcome is the same: all four blocks once each, in the order of
  // the systems.
  EXPECT_EQ(readFile(run.file), harris + klt + sift + surf);
  EXPECT_EQ(copiesLeftBeside(run.file), 0);
}

// Blocks may be absent or cut short anywhere, as long as what remains agrees with the journal and
// keeps its order. The cut in the middle leaves "KLT,a" and the row name a without its answer; the
// cut at the end leaves "SIF", not even a whole system name. Repeated, reordered, contradicting or
// foreign text is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LandmarkFileOnResume,
    testing::Values(LandmarkFileCase{"Empty", "", true}, LandmarkFileCase{"TheFirstTwoLost", sift + surf, true},
                    LandmarkFileCase{"OneCutShortInTheMiddle", harris + klt.substr(0, 7) + sift + surf, true},
                    LandmarkFileCase{"OneCutShortAtTheEnd", harris + klt + sift.substr(0, 3), true},
                    LandmarkFileCase{"GapsAndTheLast", harris + surf, true},
                    LandmarkFileCase{"ABlockTwice", harris + harris, false},
                    LandmarkFileCase{"AnotherAnswer", "HARRIS,a\na,0,\n", false},
                    LandmarkFileCase{"OutOfOrder", klt + harris, false},
                    LandmarkFileCase{"SomethingElse", "notes\n", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SessionResume, AFolderOrAPipeInPlaceOfALandmarkFileIsRefusedAtOnce) {
  for (const bool pipe : {false, true}) {
    // Both kinds take the same path inside the results folder, so each round needs a folder of its
    // own.
    Completed run;
    if (pipe) {
      // Nobody writes to this pipe, so a plain open for reading would block and the test would
      // hang instead of failing.
      ASSERT_EQ(mkfifo(run.file.c_str(), 0600), 0);
    } else {
      fs::create_directory(run.file);
    }
    try {
      prepareResume(run.results, run.imageFiles, run.folder);
      FAIL() << "accepted";
    } catch (const JournalError& error) {
      EXPECT_EQ(std::string(error.what()),
                run.file + " is " + (pipe ? "a named pipe" : "a folder") + ", not a regular file");
    }
  }
}
