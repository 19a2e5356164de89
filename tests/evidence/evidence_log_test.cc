/*
 * Checks the log that keeps one CSV row per answer, and how it is taken up again after an
 * interruption. While a session runs, recordAnswer appends a row and recordUndo marks an earlier
 * one. To resume, journalAnswers reduces the journal's events to answers, planEvidenceResume
 * compares the file with them without touching it, and EvidenceLog::resume carries the plan out.
 * File contents are compared whole, so a stray byte fails a test.
 */
#include "evidence/evidence_log.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

AnsweredPair pair(const std::string& row, const std::string& column, bool isMatch,
                  const std::string& system = "HARRIS") {
  return {"bridge", system, row, column, isMatch};
}

// Sets just the filtered count, so that number tells one row from another in the file.
PairEvidence someEvidence(int filtered) {
  PairEvidence evidence;
  evidence.filteredMatches = filtered;
  return evidence;
}

// Uses the same times, 1.5 and 20, as the recordAnswer calls below; if the two differ, the
// expected text no longer matches.
std::string line(const AnsweredPair& answered, int filtered, bool takenBack = false) {
  CsvRow row = evidenceRow(answered, someEvidence(filtered), {1.5, 20});
  setTakenBack(row, takenBack);
  return csvRecord(row);
}

const std::string header = csvRecord(evidenceHeader());

std::unique_ptr<EvidenceLog> newLog(const std::string& path) {
  std::string error;
  auto log = EvidenceLog::create(path, error);
  EXPECT_TRUE(log) << error;
  return log;
}

// The journal names images by path while the log's pair holds the bare name: "bridge/a.png" here
// answers to "a" in pair().
JournalEvent judgement(const std::string& row, const std::string& column, bool isMatch) {
  JournalEvent event;
  event.landmark = "bridge";
  event.system = "HARRIS";
  event.rowImage = "bridge/" + row + ".png";
  event.columnImage = "bridge/" + column + ".png";
  event.isMatch = isMatch;
  return event;
}

JournalEvent undo(const std::string& row, const std::string& column) {
  JournalEvent event = judgement(row, column, false);
  event.isUndo = true;
  return event;
}

// The answers of a session that judged (a, a) y, (a, b) n, took (a, b)
// back and judged it y.
std::vector<JournalAnswer> answersWithUndo() {
  Journal journal;
  journal.events = {judgement("a", "a", true), judgement("a", "b", false), undo("a", "b"),
                    judgement("a", "b", true)};
  return journalAnswers(journal);
}

TEST(EvidenceLog, RowsAreAppendedAndAnUndoMarksTheRowItTakesBack) {
  TempFolder temp;
  const std::string path = temp.file("evidence.csv");
  {
    // The log is closed at the end of this block, so the last comparison also covers what closing
    // does to the file.
    auto log = newLog(path);
    EXPECT_EQ(readFile(path), header);
    log->recordAnswer(pair("a", "a", true), someEvidence(5), {1.5, 20});
    log->recordAnswer(pair("a", "b", false), someEvidence(6), {1.5, 20});
    // Read while the log is still open: a row must be in the file as soon as recordAnswer returns.
    EXPECT_EQ(readFile(path), header + line(pair("a", "a", true), 5) + line(pair("a", "b", false), 6));
    log->recordUndo("bridge", "HARRIS", "a", "b");
    EXPECT_EQ(readFile(path), header + line(pair("a", "a", true), 5) + line(pair("a", "b", false), 6, true));
    // Rows after the rewrite reach the new file.
    log->recordAnswer(pair("a", "b", true), someEvidence(7), {1.5, 20});
  }
  EXPECT_EQ(readFile(path), header + line(pair("a", "a", true), 5) + line(pair("a", "b", false), 6, true) +
                                line(pair("a", "b", true), 7));
  // Marking a row replaces the file, and no copy may stay behind.
  EXPECT_EQ(copiesLeftBeside(path), 0);
}

TEST(EvidenceLog, AnExistingFileIsNeverOverwritten) {
  TempFolder temp;
  const std::string path = temp.write("evidence.csv", "earlier").string();
  std::string error;
  EXPECT_FALSE(EvidenceLog::create(path, error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_EQ(readFile(path), "earlier");
}

TEST(EvidenceLog, TheJournalSaysWhichAnswersWereTakenBack) {
  const std::vector<JournalAnswer> answers = answersWithUndo();
  // Four events give three answers: the undo adds none but marks the one before it.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[0].pair == pair("a", "a", true));
  EXPECT_FALSE(answers[0].takenBack);
  EXPECT_TRUE(answers[1].pair == pair("a", "b", false));
  EXPECT_TRUE(answers[1].takenBack);
  EXPECT_TRUE(answers[2].pair == pair("a", "b", true));
  EXPECT_FALSE(answers[2].takenBack);
}

TEST(EvidenceLog, AResumeKeepsTheRowsThatAgreeWithTheJournalAndNeverAHalfRow) {
  const std::string rowAA = line(pair("a", "a", true), 5);
  const std::string rowAB = line(pair("a", "b", false), 6);
  const std::string rowABback = line(pair("a", "b", false), 6, true);
  const std::string rowAByes = line(pair("a", "b", true), 7);
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    std::string after;                // the file once resumed
    std::size_t missing;
  };
  // The journal holds three answers: (a, a) y, (a, b) n taken back, (a, b) y. missingRows counts
  // the answers without a row, wherever the gap is: with the second row lost, the first and third
  // are kept and 1 is missing. A lagging mark is set on resuming, and a row cut after 20
  // characters is dropped and counted as missing.
  const Case cases[] = {
      {"every row there", header + rowAA + rowABback + rowAByes, header + rowAA + rowABback + rowAByes, 0},
      {"the last row lags", header + rowAA + rowABback, header + rowAA + rowABback, 1},
      {"the undo's mark lags", header + rowAA + rowAB, header + rowAA + rowABback, 1},
      {"a torn last row", header + rowAA + rowABback + rowAByes.substr(0, 20), header + rowAA + rowABback, 1},
      {"a row lost before", header + rowAA + rowAByes, header + rowAA + rowAByes, 1},
      {"a torn header", header.substr(0, 10), header, 3},
      {"an empty file", "", header, 3},
      {"no file", std::nullopt, header, 3},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string path = temp.file("evidence.csv");
    if (c.file) temp.write("evidence.csv", *c.file);
    const EvidenceResume plan = planEvidenceResume(path, answersWithUndo());
    EXPECT_EQ(plan.missingRows, c.missing) << c.what;
    if (c.file) {
      EXPECT_EQ(readFile(path), *c.file) << c.what << ": planning changed the file";
    }
    std::string error;
    auto log = EvidenceLog::resume(plan, error);
    ASSERT_TRUE(log) << c.what << ": " << error;
    EXPECT_EQ(readFile(path), c.after) << c.what;
    // Shows that appending starts on a line of its own, also where a torn end was removed.
    log->recordAnswer(pair("b", "a", true), someEvidence(8), {1.5, 20});
    EXPECT_EQ(readFile(path), c.after + line(pair("b", "a", true), 8)) << c.what;
    // An undo after the resume marks a row from before it.
    if (c.after == header + rowAA + rowABback + rowAByes) {
      // (a, b) now stands in two rows; the mark goes to the later one, while the earlier keeps the
      // mark it had.
      log->recordUndo("bridge", "HARRIS", "a", "b");
      EXPECT_EQ(readFile(path), header + rowAA + rowABback + line(pair("a", "b", true), 7, true) +
                                    line(pair("b", "a", true), 8))
          << c.what;
    }
  }
}

TEST(EvidenceLog, AFileThatIsNotTheJournalsIsRefusedUnchanged) {
  const std::string rowAA = line(pair("a", "a", true), 5);
  struct Case {
    std::string file;
    const char* reason;
  };
  // Rows must match the journal's answers in the journal's order, with gaps allowed but no answer
  // used twice. A row for (a, b) y takes answer 3, so (a, a), answer 1, can no longer follow it. A
  // wrong answer or another system is refused too.
  const Case cases[] = {
      {"landmark,system\r\n", "line 1: not the header"},
      {header + line(pair("a", "a", false), 5), "line 2: the answer 0 to HARRIS (a, a) is not among the journal's"},
      {header + line(pair("a", "a", true, "KLT"), 5), "line 2: the answer 1 to KLT (a, a) is not"},
      {header + rowAA + "a,b,c\r\n", "line 3: not a row"},
      {header + rowAA + rowAA, "line 3: the answer 1 to HARRIS (a, a) is not among the journal's answers after its "
                               "answer 1"},
      {header + line(pair("a", "b", true), 7) + rowAA, "line 3: the answer 1 to HARRIS (a, a) is not"},
      {header + rowAA + line(pair("a", "b", false), 6) + line(pair("a", "b", true), 7) + rowAA, "line 5"},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string path = temp.write("evidence.csv", c.file).string();
    try {
      planEvidenceResume(path, answersWithUndo());
      ADD_FAILURE() << c.reason << ": accepted";
    } catch (const EvidenceError& error) {
      EXPECT_NE(std::string(error.what()).find(path + " " + c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(path), c.file);
  }
}

}  // namespace
