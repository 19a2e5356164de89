#include "results/session_journal.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const JournalListing bridgeListing = {{"bridge", {"bridge/a.png", "bridge/b.png"}}};

std::unique_ptr<SessionJournal> newJournal(const std::string& path, const JournalListing& listing = bridgeListing) {
  std::string error;
  auto journal = SessionJournal::create(path, listing, error);
  EXPECT_TRUE(journal) << error;
  return journal;
}

}  // namespace

TEST(SessionJournal, EveryRecordReadsBackAsWritten) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  // Names that need escaping: a tab, a line end, a backslash, commas.
  const JournalListing listing = {{"bridge", {"bridge/a.png", "bridge/b.png"}},
                                  {"odd\tname", {"odd\tname/x\\y\n.png", "odd\tname/p,q r.png"}}};
  {
    auto journal = newJournal(path, listing);
    journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true);
    journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/b.png", false);
    journal->recordUndo("bridge", "HARRIS", "bridge/a.png", "bridge/b.png");
    journal->recordJudgement("odd\tname", "SURF", "odd\tname/x\\y\n.png", "odd\tname/p,q r.png", true);
  }
  const Journal journal = readJournal(path);
  EXPECT_EQ(journal.listing, listing);
  EXPECT_FALSE(journal.tornLastLine);
  EXPECT_EQ(journal.wholeLinesLength, fs::file_size(path));
  ASSERT_EQ(journal.events.size(), 4u);
  EXPECT_FALSE(journal.events[0].isUndo);
  EXPECT_TRUE(journal.events[0].isMatch);
  EXPECT_FALSE(journal.events[1].isMatch);
  EXPECT_TRUE(journal.events[2].isUndo);
  EXPECT_EQ(journal.events[2].columnImage, "bridge/b.png");
  EXPECT_EQ(journal.events[2].line, 6u);
  EXPECT_EQ(journal.events[3].landmark, "odd\tname");
  EXPECT_EQ(journal.events[3].system, "SURF");
  EXPECT_EQ(journal.events[3].rowImage, "odd\tname/x\\y\n.png");
  EXPECT_EQ(journal.events[3].columnImage, "odd\tname/p,q r.png");
}

TEST(SessionJournal, TheFileIsPlainTextOneLinePerRecord) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  newJournal(path)->recordJudgement("bridge", "KLT", "bridge/a.png", "bridge/b.png", true);
  EXPECT_EQ(readFile(path),
            "matchjudge journal 1\n"
            "landmark\tbridge\tbridge/a.png\tbridge/b.png\n"
            "judgement\tbridge\tKLT\tbridge/a.png\tbridge/b.png\t1\n");
}

TEST(SessionJournal, ATornLastLineIsLeftOutAndDroppedOnReopen) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  newJournal(path)->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true);
  const std::size_t whole = fs::file_size(path);
  std::ofstream(path, std::ios::app) << "judgement\tbridge\tHAR";

  const Journal journal = readJournal(path);
  EXPECT_TRUE(journal.tornLastLine);
  EXPECT_EQ(journal.events.size(), 1u);
  EXPECT_EQ(journal.wholeLinesLength, whole);

  std::string error;
  SessionJournal::reopen(path, journal.wholeLinesLength, error)
      ->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/b.png", false);
  const Journal continued = readJournal(path);
  EXPECT_FALSE(continued.tornLastLine);
  ASSERT_EQ(continued.events.size(), 2u);
  EXPECT_EQ(continued.events[1].columnImage, "bridge/b.png");
}

TEST(SessionJournal, CreateRefusesAJournalThatExists) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  temp.write("session.journal", "someone else's\n");
  std::string error;
  EXPECT_EQ(SessionJournal::create(path, bridgeListing, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_EQ(readFile(path), "someone else's\n");
}

namespace {

struct MalformedJournalCase {
  const char* what;
  std::string text;
  std::string message;
};

}  // namespace

class MalformedJournal : public testing::TestWithParam<MalformedJournalCase> {};

TEST_P(MalformedJournal, IsRefusedNamingTheLine) {
  TempFolder temp;
  const std::string path = temp.write("session.journal", GetParam().text).string();
  try {
    readJournal(path);
    FAIL() << "accepted " << GetParam().what;
  } catch (const JournalError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

const std::string header = "matchjudge journal 1\nlandmark\tL\tL/a.png\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedJournal,
    testing::Values(MalformedJournalCase{"an empty file", "", "is empty"},
                    MalformedJournalCase{"another file", "HARRIS,a,b\n", "line 1: not a matchjudge journal"},
                    MalformedJournalCase{"a line cut short in the middle",
                                  header + "judgement\tL\tHARRIS\tL/a.png\n" + "judgement\tL\tHARRIS\tL/a.png\tL/a.png\t1\n",
                                  "line 3: judgement with 4 fields instead of 6"},
                    MalformedJournalCase{"an answer that is no answer", header + "judgement\tL\tKLT\tL/a.png\tL/a.png\ty\n",
                                  "line 3: an answer other than 1 or 0"},
                    MalformedJournalCase{"an unknown record", header + "judged\tL\n", "line 3: unknown record judged"},
                    MalformedJournalCase{"a bad escape", header + "undo\tL\tKLT\tL/a\\x.png\tL/a.png\n",
                                  "line 3: unknown escape"},
                    MalformedJournalCase{"a landmark listed twice", header + "landmark\tL\tL/b.png\n",
                                  "line 3: landmark L listed twice"}),
    [](const testing::TestParamInfo<MalformedJournalCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });
