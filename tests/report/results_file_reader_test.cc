/*
 * Checks how one landmark's block text is parsed and how a whole results folder is put together
 * from landmark files, a session journal and evidence. The parsing tests pass text straight to
 * parseLandmarkFile. The folder tests write files into a TempFolder, call readResultsFolder on its
 * path and compare either the landmarks or, through readError, the exact text of the ReportError.
 * In each landmark, answers is indexed by system: 0 HARRIS, 1 KLT, 2 SIFT, 3 SURF. An element
 * without a value means that no block was found for that system.
 */
#include "report/results_file_reader.h"

#include <gtest/gtest.h>

#include "report/evidence_reader.h"
#include "report/report_test_folder.h"

namespace {

// One string per row image, one character per column image: '1' is a match and '0' a mismatch.
// Both matrices restate the shared text towerHarrisAndKlt, so they have to change together with
// it.
const AnswerMatrix towerHarris = answersOf({"100", "011", "001"});
const AnswerMatrix towerKlt = answersOf({"110", "110", "001"});

// Returns "" when the folder is read without an error, so a comparison with an expected message
// then fails instead of passing unnoticed. Exceptions of other types pass through and fail the
// test.
std::string readError(const std::filesystem::path& folder) {
  try {
    readResultsFolder(folder);
  } catch (const ReportError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

TEST(ParseLandmarkFile, WorkedExampleGivesTwoBlocksAndTwoMissing) {
  const LandmarkJudgements tower = parseLandmarkFile(towerHarrisAndKlt, "Tower", "Tower.csv");
  EXPECT_EQ(tower.name, "Tower");
  EXPECT_EQ(tower.imageNames, (std::vector<std::string>{"a", "b", "c"}));
  // Fatal on purpose: the lines below dereference both elements, which is undefined when they hold
  // no value.
  ASSERT_TRUE(tower.answers[0] && tower.answers[1]);
  EXPECT_EQ(*tower.answers[0], towerHarris);
  EXPECT_EQ(*tower.answers[1], towerKlt);
  // The text has no SIFT or SURF block. Such a system stays without a value; it does not get a
  // matrix of unanswered cells.
  EXPECT_FALSE(tower.answers[2]);
  EXPECT_FALSE(tower.answers[3]);
}

TEST(ParseLandmarkFile, AcceptsCrLfLineEndsAndALastLineWithoutLineEnd) {
  std::string crlf;
  // Puts a carriage return before each line feed and copies the other bytes one by one.
  for (char c : towerHarrisAndKlt) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Drops exactly one byte, so the shared text has to end in a single line feed. Otherwise this
  // would cut into the last row.
  const std::string unterminated = towerHarrisAndKlt.substr(0, towerHarrisAndKlt.size() - 1);
  for (const std::string& text : {crlf, unterminated}) {
    const LandmarkJudgements tower = parseLandmarkFile(text, "Tower", "Tower.csv");
    ASSERT_TRUE(tower.answers[0] && tower.answers[1]);
    EXPECT_EQ(*tower.answers[0], towerHarris);
    EXPECT_EQ(*tower.answers[1], towerKlt);
  }
}

// A block of n images takes n + 1 lines, so with one image the third line must already be read as
// the header of the next block.
TEST(ParseLandmarkFile, OneImageBlocksHaveTwoLines) {
  const LandmarkJudgements single =
      parseLandmarkFile("HARRIS,a\na,1,\nKLT,a\na,0,\n", "Single", "Single.csv");
  EXPECT_EQ(*single.answers[0], answersOf({"1"}));
  EXPECT_EQ(*single.answers[1], answersOf({"0"}));
}

// a.jpg and a.png both give the image name "a": rows are matched to the
// header by position, so both rows survive.
TEST(ParseLandmarkFile, ImagesWithTheSameNameKeepTheirPlaces) {
  // The two rows differ, 1,0 and 1,1, so a lookup by name that wrote both into the row of the
  // first "a" would be noticed.
  const LandmarkJudgements twins =
      parseLandmarkFile("HARRIS,a,a\na,1,0,\na,1,1,\n", "Twins", "Twins.csv");
  EXPECT_EQ(*twins.answers[0], answersOf({"10", "11"}));
}

TEST(ParseLandmarkFile, BlocksMayFollowEachOtherInAnyOrder) {
  // A block whose file could not be opened is lost, so KLT may come first.
  const LandmarkJudgements tower =
      parseLandmarkFile("SURF,a\na,1,\nKLT,a\na,0,\n", "Tower", "Tower.csv");
  // The name in the header decides the place in answers, not the position in the file: SURF is
  // read first and lands at 3, KLT second and lands at 1.
  EXPECT_FALSE(tower.answers[0]);
  EXPECT_EQ(*tower.answers[1], answersOf({"0"}));
  EXPECT_FALSE(tower.answers[2]);
  EXPECT_EQ(*tower.answers[3], answersOf({"1"}));
}

// An empty text is no error. There is no header to take image names from, so the landmark has
// neither names nor answers.
TEST(ParseLandmarkFile, EmptyFileHasEveryBlockMissing) {
  const LandmarkJudgements empty = parseLandmarkFile("", "Empty", "Empty.csv");
  EXPECT_TRUE(empty.imageNames.empty());
  for (const auto& answers : empty.answers) EXPECT_FALSE(answers);
}

// The names must come out as "", "B", "b": the empty name sorts first, and B (0x42) stands before
// b (0x62). The test needs a file system that keeps b.csv and B.csv apart; elsewhere the two would
// be one file and the count of 3 would fail.
TEST(ReadResultsFolder, ReadsOnlyTheLandmarkFilesInByteOrder) {
  TempFolder folder;
  folder.write("b.csv", "HARRIS,b\nb,1,\n");
  folder.write("B.csv", "HARRIS,B\nB,0,\n");
  // std::filesystem counts ".csv" as a stem without an extension, so a choice of files by
  // path::extension() would miss this one.
  folder.write(".csv", "HARRIS,x\nx,1,\n");  // the landmark with the empty name
  folder.write("notes.txt", "not a block\n");
  folder.write("report/judgements.csv", "landmark,system,row image,column image,answer\r\n");
  // Creates a folder whose own name ends in .csv. The name alone must not make it a landmark file.
  folder.write("folder.csv/inside.txt", "a folder, not a landmark file");

  const std::vector<LandmarkJudgements> landmarks = readResultsFolder(folder.path());
  ASSERT_EQ(landmarks.size(), 3u);
  EXPECT_EQ(landmarks[0].name, "");
  EXPECT_EQ(landmarks[1].name, "B");
  EXPECT_EQ(landmarks[2].name, "b");
  EXPECT_EQ(landmarks[0].imageNames, std::vector<std::string>{"x"});
}

// Two different messages: an existing folder without landmark files, and a path that does not
// exist. The CSV file under report/ does not count, because landmark files are looked for directly
// in the folder.
TEST(ReadResultsFolder, NamesTheFolderWhenThereIsNothingToReport) {
  TempFolder folder;
  folder.write("notes.txt", "");
  folder.write("report/summary.csv", "");
  EXPECT_EQ(readError(folder.path()),
            folder.path().string() + ": no landmark file (\"<landmark>.csv\") in this folder");
  EXPECT_EQ(readError(folder.path() / "absent"),
            (folder.path() / "absent").string() + ": not a folder");
}

// Tower's HARRIS block is in both the file and the journal. Its KLT answers and the landmark Yard
// come from the journal alone.
TEST(ReadResultsFolder, AJournalAddsTheBlockInProgressAndTheLandmarksNotStarted) {
  TempFolder folder;
  folder.write("session.journal", towerJournal);
  folder.write("Tower.csv", towerHarrisOnly);
  const std::vector<LandmarkJudgements> landmarks = readResultsFolder(folder.path());
  ASSERT_EQ(landmarks.size(), 2u);
  const LandmarkJudgements& tower = landmarks[0];
  EXPECT_EQ(tower.name, "Tower");
  EXPECT_EQ(tower.imageNames, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(*tower.answers[0], towerHarris);
  // The undone 0 of (a, b) is replaced by the later 1.
  EXPECT_EQ(*tower.answers[1], answersOf({"110", "1..", "..."}));
  // KLT has 4 of its 9 answers, three in row a and one in row b, hence partial. SIFT and SURF have
  // none, hence notStarted. The list needs an entry for every system index the loop below visits.
  const std::vector<BlockStatus> towerStatuses = {BlockStatus::complete, BlockStatus::partial,
                                                  BlockStatus::notStarted, BlockStatus::notStarted};
  for (int system = 0; system < featureSystemCount; ++system)
    EXPECT_EQ(blockStatus(tower, system), towerStatuses[system]);

  // Yard has no file, so its names come from the journal, where its images are yard/p.jpg and
  // yard/q.jpg. Folder and extension are dropped.
  const LandmarkJudgements& yard = landmarks[1];
  EXPECT_EQ(yard.name, "Yard");
  EXPECT_EQ(yard.imageNames, (std::vector<std::string>{"p", "q"}));
  for (int system = 0; system < featureSystemCount; ++system)
    EXPECT_EQ(blockStatus(yard, system), BlockStatus::notStarted);
}

TEST(ReadResultsFolder, AJournalWithoutLandmarkFilesIsEnough) {
  TempFolder folder;
  folder.write("session.journal", towerJournal);
  // The temporary vector lives until the end of this full expression, so the reference into it is
  // still valid during the comparison.
  EXPECT_EQ(*readResultsFolder(folder.path())[0].answers[0], towerHarris);
}

// Each case breaks the agreement in one respect, and the message must name the landmark file first
// and the journal second.
TEST(ReadResultsFolder, FilesAndJournalMustAgreeWhereBothSpeak) {
  struct Case {
    std::string what;
    std::string landmarkFile;
    std::string fileName;
    std::string error;  // after "<folder>/<fileName> and <folder>/session.journal disagree"
  };
  // The first file differs from towerHarris in cell (a, b) alone, 1 instead of 0. The second
  // repeats the journal's answers for a and b, so its shorter header is the sole difference. The
  // third is a valid block for a landmark that the journal does not list.
  const std::vector<Case> cases = {
      {"an answer differs", "HARRIS,a,b,c\na,1,1,0,\nb,0,1,1,\nc,0,0,1,\n", "Tower.csv",
       " on HARRIS (\"a\", \"b\"): the file says a match, the journal a mismatch"},
      {"other images", "HARRIS,a,b\na,1,0,\nb,0,1,\n", "Tower.csv",
       ": the file's header names other images than the journal lists for landmark \"Tower\""},
      {"a landmark the journal lacks", "HARRIS,x\nx,1,\n", "Abbey.csv",
       ": the journal does not list landmark \"Abbey\""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("session.journal", towerJournal);
    folder.write(c.fileName, c.landmarkFile);
    EXPECT_EQ(readError(folder.path()), folder.file(c.fileName) + " and " +
                                            folder.file("session.journal") + " disagree" + c.error)
        << c.what;
  }
}

TEST(ReadResultsFolder, JournalFaultsNameTheJournalAndLine) {
  // Pairs of a faulty journal line and the end of the message expected for it. The fields are
  // separated by tabs: landmark, system, row image, column image, answer.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"judgement\tAbbey\tHARRIS\ta.png\ta.png\t1\n", ":6: landmark \"Abbey\" is not in the journal's listing"},
      {"judgement\tYard\tORB\tyard/p.jpg\tyard/p.jpg\t1\n",
       ":6: unknown system name \"ORB\", which the journal does not judge"},
      {"judgement\tYard\tSIFT\tyard/p.jpg\tyard/z.jpg\t1\n",
       ":6: image \"yard/z.jpg\" is not listed for landmark \"Yard\""},
  };
  const std::string header = towerJournal.substr(0, towerJournal.find("judgement"));
  for (const auto& [line, error] : cases) {
    TempFolder folder;
    // Line 5 stands before: header and listing are lines 1 to 3.
    folder.write("session.journal", header + "judgement\tYard\tHARRIS\tyard/p.jpg\tyard/p.jpg\t1\n" +
                                        "judgement\tYard\tHARRIS\tyard/p.jpg\tyard/q.jpg\t1\n" + line);
    EXPECT_EQ(readError(folder.path()), folder.file("session.journal") + error) << line;
  }
}

TEST(ParseLandmarkFile, AcceptsAByteOrderMarkAndQuotesOnlyAShortPrintableExcerpt) {
  // The three bytes are the UTF-8 byte order mark. If they were taken as part of the first name,
  // the header would no longer read HARRIS and the parse would fail.
  const LandmarkJudgements tower =
      parseLandmarkFile("\xEF\xBB\xBF" + towerHarrisAndKlt, "Tower", "Tower.csv");
  EXPECT_EQ(*tower.answers[0], towerHarris);

  // The control byte stands after 100000 printable ones. The message quotes the first 80 and then
  // "...", so its length does not grow with the line.
  const std::string hostile = std::string(100000, 'x') + "\x01\n";
  try {
    parseLandmarkFile(hostile, "Tower", "Tower.csv");
    // Reached only if nothing was thrown. FAIL() also returns from the test, so the second half is
    // then not run.
    FAIL() << "a line of 100000 bytes was accepted";
  } catch (const ReportError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message, "Tower.csv:1: unknown system name \"" + std::string(80, 'x') +
                           "...\" where a block header was expected (HARRIS, KLT, SIFT, SURF or an outside system's name)");
  }
  try {
    // The bytes 0x7f and 0x1b must appear in the message as the visible text \x7f and \x1b, while
    // the printable "[2J" stays as it is. Answers are counted from 1, after the row's image name.
    parseLandmarkFile("HARRIS,a\na,\x7f\x1b[2J,\n", "Tower", "Tower.csv");
    FAIL() << "a control byte was accepted as an answer";
  } catch (const ReportError& error) {
    EXPECT_NE(std::string(error.what()).find("answer 1 is \"\\x7f\\x1b[2J\""), std::string::npos)
        << error.what();
  }
}

// A session keeps its evidence in session/, so that evidence.csv beside the
// landmark files is the file of a landmark named evidence; a folder of an
// earlier session keeps the evidence there instead.
TEST(ReadResultsFolder, EvidenceCsvIsALandmarkFileWhereTheEvidenceIsInItsOwnFolder) {
  TempFolder session;
  session.write("evidence.csv", "HARRIS,x\nx,1,\n");
  session.write("session/evidence.csv", towerEvidence);
  const std::vector<LandmarkJudgements> landmarks = readResultsFolder(session.path());
  ASSERT_EQ(landmarks.size(), 1u);
  EXPECT_EQ(landmarks[0].name, "evidence");
  const auto evidence = readEvidenceFile(session.path());
  ASSERT_TRUE(evidence);
  // Comparing with a direct parse of the same text shows that the evidence came from
  // session/evidence.csv and not from the landmark file of that name. The check below rules out
  // that both counts are zero.
  EXPECT_EQ(evidence->size(), parseEvidence(towerEvidence, "evidence.csv").size());
  EXPECT_FALSE(evidence->empty());

  TempFolder earlier;
  earlier.write("Tower.csv", "HARRIS,x\nx,1,\n");
  earlier.write("evidence.csv", towerEvidence);
  const std::vector<LandmarkJudgements> earlierLandmarks = readResultsFolder(earlier.path());
  // Here evidence.csv holds the evidence itself, so Tower must be the single landmark, and the
  // same number of entries must be found as in the other folder layout.
  ASSERT_EQ(earlierLandmarks.size(), 1u);
  EXPECT_EQ(earlierLandmarks[0].name, "Tower");
  ASSERT_TRUE(readEvidenceFile(earlier.path()));
  EXPECT_EQ(readEvidenceFile(earlier.path())->size(), evidence->size());
}
