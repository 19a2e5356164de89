/*
 * Journals are built in memory and replayed against a landmark map, with no file involved. A
 * journal starts from the listing of a data set, then gains answers and undos in the order an
 * operator would give them. The replay either returns a plan, whose answers and undo state are
 * checked, or throws a JournalError, whose text is checked. The order of events matters, since the
 * replay holds each one against the pair the session would show next.
 */
#include "evaluation/session_replay.h"

#include <gtest/gtest.h>

#include "results/text_excerpt.h"

namespace {

const std::string folder = "set";

// With two images bridge has 4 pairs per system, and solo has 1, so over the four systems a whole
// session takes 16 + 4 = 20 answers.
LandmarkMap bridgeSet() { return {{"bridge", {"set/bridge/a.png", "set/bridge/b.png"}}, {"solo", {"set/solo/x.png"}}}; }

Journal journalOf(const LandmarkMap& imageFiles) {
  Journal journal;
  journal.listing = listingOf(imageFiles, folder);
  return journal;
}

// Appends one answer without checking that it is the pair's turn, so that tests can also build
// journals the replay must refuse.
void judge(Journal& journal, const std::string& system, const std::string& row, const std::string& column,
           bool isMatch, const std::string& landmark = "bridge") {
  JournalEvent event;
  event.landmark = landmark;
  event.system = system;
  event.rowImage = landmark + "/" + row + ".png";
  event.columnImage = landmark + "/" + column + ".png";
  event.isMatch = isMatch;
  event.line = journal.events.size() + 3;
  journal.events.push_back(event);
}

// An undo is an event of its own that names the pair taken back. It uses up a line number like an
// answer does.
void undo(Journal& journal, const std::string& system, const std::string& row, const std::string& column) {
  judge(journal, system, row, column, false);
  journal.events.back().isUndo = true;
}

// Gives an empty string when the replay accepts the journal. Only JournalError is caught, so an
// exception of another type still fails the test.
std::string replayError(const Journal& journal, const LandmarkMap& imageFiles) {
  try {
    replayJournal(journal, imageFiles, folder);
  } catch (const JournalError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(SessionReplay, ListsPathsRelativeToTheDataSetFolder) {
  // The folder has a trailing slash here and none in the other tests; the relative paths must come
  // out the same.
  EXPECT_EQ(listingOf(bridgeSet(), "set/"),
            (JournalListing{{"bridge", {"bridge/a.png", "bridge/b.png"}}, {"solo", {"solo/x.png"}}}));
}

TEST(SessionReplay, AnswersAndUndosLeaveEachBlockAsTheOperatorLeftIt) {
  Journal journal = journalOf(bridgeSet());
  for (const char* system : {"HARRIS", "KLT", "SIFT", "SURF"}) {
    judge(journal, system, "a", "a", true);
    judge(journal, system, "a", "b", false);
    judge(journal, system, "b", "a", false);
    judge(journal, system, "b", "b", true);
  }
  judge(journal, "HARRIS", "x", "x", true, "solo");
  const ResumePlan complete = replayJournal(journal, bridgeSet(), folder);
  const SessionWalk walk(bridgeSet());
  // A position is landmark, system, row, column, so {0, 3, 0, 0} is the SURF block of bridge. Its
  // answers come row by row: (a, a), (a, b), (b, a), (b, b).
  EXPECT_EQ(blockAnswers(complete, walk, {0, 3, 0, 0}), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(blockAnswers(complete, walk, {1, 0, 0, 0}), std::vector<bool>{true});
  // The journal stops after HARRIS of solo, so its KLT block has no answers yet.
  EXPECT_EQ(blockAnswers(complete, walk, {1, 1, 0, 0}), std::vector<bool>{});
  EXPECT_EQ(complete.answers.size(), 17u);
  EXPECT_FALSE(complete.canUndo);  // it ended its row

  Journal inRow = journalOf(bridgeSet());
  judge(inRow, "HARRIS", "a", "a", true);
  // Row a has two columns, so after (a, a) the row is still open and its answer can be taken back.
  EXPECT_TRUE(replayJournal(inRow, bridgeSet(), folder).canUndo);
  undo(inRow, "HARRIS", "a", "a");
  EXPECT_FALSE(replayJournal(inRow, bridgeSet(), folder).canUndo);
  // The undo makes (a, a) the next pair again. Of the three events only the last answer remains in
  // the plan, so it holds a single false.
  judge(inRow, "HARRIS", "a", "a", false);
  const ResumePlan afterUndo = replayJournal(inRow, bridgeSet(), folder);
  EXPECT_EQ(afterUndo.answers, std::vector<bool>{false});
  EXPECT_TRUE(afterUndo.canUndo);
}

namespace {

struct ChangedSetCase {
  const char* what;
  LandmarkMap dataSet;
  std::string message;
};

}  // namespace

class ChangedDataSet : public testing::TestWithParam<ChangedSetCase> {};

TEST_P(ChangedDataSet, IsRefusedNamingTheFirstMismatch) {
  // The journal lists the unchanged set in each case; only the data set it is replayed against
  // differs.
  const std::string message = replayError(journalOf(bridgeSet()), GetParam().dataSet);
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  EXPECT_EQ(message, printableExcerpt(message, message.size())) << "an unprintable byte in the message";
}

// The NUL case passes the length 7 because a string built from the bare literal would end at
// "bri". The last argument turns each case's label into part of the test's name, so labels must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDataSet,
    testing::Values(
        ChangedSetCase{"added", {{"bridge", {"set/bridge/a.png", "set/bridge/b.png", "set/bridge/c.png"}}, {"solo", {"set/solo/x.png"}}},
                       "landmark \"bridge\", image 3: the data set has \"bridge/c.png\", the journal no image"},
        ChangedSetCase{"removed", {{"bridge", {"set/bridge/a.png"}}, {"solo", {"set/solo/x.png"}}},
                       "image 2: the journal has \"bridge/b.png\", the data set no image"},
        ChangedSetCase{"renamed", {{"bridge", {"set/bridge/a.png", "set/bridge/B.png"}}, {"solo", {"set/solo/x.png"}}},
                       "image 2: the journal has \"bridge/b.png\", the data set \"bridge/B.png\""},
        ChangedSetCase{"another", {{"tower", {"set/tower/t.png"}}},
                       "landmark \"bridge\" of the journal is not in the data set"},
        // Names with a NUL, a terminal's escape or invalid UTF-8 are quoted
        // whole, printable.
        ChangedSetCase{"unprintable",
                       {{std::string("bri\0dge", 7), {"set/bri/a.png"}}, {"solo", {"set/solo/x.png"}}},
                       "landmark \"bri\\x00dge\" of the data set is not in the journal"},
        ChangedSetCase{"escapes",
                       {{"bridge", {"set/bridge/a.png", "set/bridge/\x1b[2J\xff.png"}}, {"solo", {"set/solo/x.png"}}},
                       "image 2: the journal has \"bridge/b.png\", the data set \"bridge/\\x1b[2J\\xff.png\""},
        ChangedSetCase{"grown", {{"bridge", {"set/bridge/a.png", "set/bridge/b.png"}}, {"solo", {"set/solo/x.png"}}, {"zoo", {"set/zoo/z.png"}}},
                       "landmark \"zoo\" of the data set is not in the journal"}),
    [](const testing::TestParamInfo<ChangedSetCase>& info) { return std::string(info.param.what); });

TEST(SessionReplay, AJudgementOutOfTurnIsRefused) {
  Journal journal = journalOf(bridgeSet());
  judge(journal, "HARRIS", "a", "a", true);
  judge(journal, "HARRIS", "b", "a", true);
  EXPECT_NE(replayError(journal, bridgeSet())
                .find("session.journal line 4: the journal judges \"bridge\" HARRIS (\"bridge/b.png\", \"bridge/a.png\") "
                      "where the session's next pair is \"bridge\" HARRIS (\"bridge/a.png\", \"bridge/b.png\")"),
            std::string::npos)
      << replayError(journal, bridgeSet());
}

TEST(SessionReplay, AnUndoWithNothingToTakeBackIsRefused) {
  Journal twice = journalOf(bridgeSet());
  judge(twice, "HARRIS", "a", "a", true);
  undo(twice, "HARRIS", "a", "a");
  undo(twice, "HARRIS", "a", "a");
  EXPECT_NE(replayError(twice, bridgeSet()).find("line 5: an undo"), std::string::npos);

  // The last answer of a row cannot be taken back from the next row.
  Journal acrossRows = journalOf(bridgeSet());
  judge(acrossRows, "HARRIS", "a", "a", true);
  judge(acrossRows, "HARRIS", "a", "b", true);
  undo(acrossRows, "HARRIS", "a", "b");
  EXPECT_NE(replayError(acrossRows, bridgeSet()).find("line 5: an undo"), std::string::npos);
}

TEST(SessionReplay, AnswersBeyondTheLastPairAreRefused) {
  const LandmarkMap solo = {{"solo", {"set/solo/x.png"}}};
  Journal journal = journalOf(solo);
  for (const char* system : {"HARRIS", "KLT", "SIFT", "SURF", "SURF"}) judge(journal, system, "x", "x", true, "solo");
  EXPECT_NE(replayError(journal, solo).find("line 7: an answer after the last pair"), std::string::npos);
}
