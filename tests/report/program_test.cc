// Runs the built matchjudge-report as a user would and checks its exit
// status, its console output and what it leaves in the results folder.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <opencv2/imgcodecs.hpp>

#include "report/report_test_folder.h"
#include "support/library_notices.h"

namespace {

// Outcome of one run of the program, filled by runReport. The tests read all three parts together,
// since a fault has to show in the exit status, on the right stream and in what the other stream
// leaves out.
struct ProgramRun {
  // Stays at -1, which no exiting process can report, when the command ended in some other way
  // than by exiting.
  int exitStatus = -1;
  std::string out;
  // Standard error after withoutLibraryNotices, so a test can demand that it is empty.
  std::string err;
};

// Makes one shell word of any text. Within single quotes the shell takes every character literally
// except the quote itself, so each quote closes the word, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Both arms of the conditional have to be std::string, hence the one-character string built from
  // c.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The console output goes to a folder of its own, so that the results
// folder holds only what the program writes.
ProgramRun runReport(const std::vector<std::string>& arguments) {
  // Has to live until both files are read below, as the folder belongs to this call alone.
  TempFolder console;
  // The binary directory is a string literal defined by the build, joined at compile time to the
  // program's name. The result is quoted like the arguments, so a build path with spaces works
  // too.
  std::string command = shellQuoted(MATCHJUDGE_BINARY_DIR "/matchjudge-report");
  for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
  // The redirection signs stay outside the quotes, or the shell would hand them to the program as
  // arguments.
  command += " >" + shellQuoted((console.path() / "out").string());
  command += " 2>" + shellQuoted((console.path() / "err").string());
  const int status = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status, not the exit code, so it has to be unpacked before a test
  // can compare it with 0, 1 or 2. A program the shell cannot find shows up as 127 and fails those
  // comparisons.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = console.read("out");
  run.err = withoutLibraryNotices(console.read("err"));
  return run;
}

// An empty part is found in every text, so a test that expects no output compares with "" instead.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// Faults in the command line exit with 2, while faults in the folders' contents exit with 1 in the
// tests further down. The folders named here are never created: the arguments alone decide the
// outcome. In the last case both raters take their name from the last part of the path, "run", and
// so clash.
TEST(ReportProgram, WrongArgumentsPrintTheFaultAndUsageAndExitWithTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no results folder given"},
      {{"one", "two"}, "several results folders need --out OUT for the report"},
      {{"--out"}, "--out needs a value"},
      {{"--rater", "ann"}, "--rater needs NAME=FOLDER, not \"ann\""},
      {{"--colour", "x"}, "unknown option --colour"},
      {{"--out", "o", "a/run", "b/run"}, "two raters are named \"run\"; name them with --rater"},
  };
  for (const auto& [arguments, fault] : cases) {
    const ProgramRun run = runReport(arguments);
    EXPECT_EQ(run.exitStatus, 2) << fault;
    // rfind with position 0 can match only at the start, so the fault has to open the output,
    // ahead of the usage text.
    EXPECT_EQ(run.err.rfind("matchjudge-report: " + fault, 0), 0u) << run.err;
    EXPECT_TRUE(contains(run.err, "usage: matchjudge-report")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Usage that was asked for goes to standard output with status 0; after a wrong argument the same
// text goes to standard error.
TEST(ReportProgram, HelpPrintsUsageAndExitsWithZero) {
  const ProgramRun run = runReport({"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(contains(run.out, "usage: matchjudge-report")) << run.out;
  EXPECT_TRUE(contains(run.out, "Wilson score 95%")) << run.out;
  EXPECT_EQ(run.err, "");
}

// One folder without a journal, run with no options: the report lands in the folder's own report/
// and the rater is named after the folder.
TEST(ReportProgram, WorkedExampleWritesTheReportAndPrintsTheTable) {
  TempFolder folder;
  folder.write("Tower.csv", towerHarrisAndKlt);
  folder.write("notes.txt", "notes");
  // A leftover that the new report does not write. It is missing from the list of names below,
  // which shows that the report folder is replaced as a whole and not merely written over.
  folder.write("report/summary.png", "an earlier version's stacked pages");

  const ProgramRun run = runReport({folder.path().string()});
  // Stops here on failure, since the lookups with at() below would throw for files that were never
  // written.
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // HARRIS has 4 matches among 9 judged pairs, self-pairs included: 4/9 = 44.4%.
  EXPECT_TRUE(contains(run.out, "Tower          HARRIS             9               4  44.4%"))
      << run.out;
  // The landmark file has no SURF block and no journal lists the landmark, so the status is
  // missing, not "not started".
  EXPECT_TRUE(contains(run.out, "all landmarks  SURF         missing")) << run.out;

  const auto entries = folder.snapshot();
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  // The comparison is exact and in order, so an additional file or a leftover temporary one
  // anywhere in the folder fails it.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Tower.csv", "notes.txt", "report", "report/figure.pdf", "report/figure.png",
                       "report/figure.svg", "report/judgements.csv", "report/summary-page-01.png",
                       "report/summary.csv", "report/summary.pdf", "report/summary.svg"}));
  EXPECT_EQ(entries.at("Tower.csv"), towerHarrisAndKlt);
  EXPECT_EQ(entries.at("notes.txt"), "notes");
  const std::string rater = folder.path().filename().string();
  // The line break at both ends ties the match to a whole row; without it, the tail of a longer
  // landmark name or a longer rater name would match as well.
  EXPECT_TRUE(contains(entries.at("report/judgements.csv"), "\r\nTower,KLT,b,a,1," + rater + "\r\n"));
  // A missing block leaves its counts empty but still states its 9 pairs (3 x 3 images), so the
  // gap stays visible in the totals.
  EXPECT_TRUE(contains(entries.at("report/summary.csv"),
                       "\r\nlandmark,Tower,SIFT,missing,,,,,,9,,,,,,,,," + rater + ",,,,,,,,\r\n"));
  // cv::imread reports an unreadable picture by returning an empty matrix, not by throwing.
  const cv::Mat picture = cv::imread((folder.path() / "report/summary-page-01.png").string());
  EXPECT_FALSE(picture.empty());
}

// The results folder's own report/ is guarded as a folder given by --out:
// a file of the user's there keeps the report from replacing it.
TEST(ReportProgram, DefaultReportFolderHoldingAUsersFileIsNotReplaced) {
  TempFolder folder;
  folder.write("Tower.csv", towerHarrisAndKlt);
  folder.write("report/notes.txt", "a note kept beside the report");
  // A file that a report does contain, placed next to the foreign one: a single foreign file is
  // enough to refuse the folder.
  folder.write("report/summary.pdf", "an earlier report");
  const auto before = folder.snapshot();
  const ProgramRun run = runReport({folder.path().string()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(contains(run.err, (folder.path() / "report").string() +
                                    ": exists and holds \"notes.txt\", which is not part of a report"))
      << run.err;
  // Names and contents both have to match, so neither the note nor the earlier summary.pdf may be
  // touched.
  EXPECT_EQ(folder.snapshot(), before);
}

// One broken results folder: the files to write into it, by name, and the message they must cause.
// The error starts with ":" for a fault of the folder and with "/" for a fault in one of its
// files, because it is appended directly to the folder's path.
struct MalformedCase {
  std::string what;
  std::map<std::string, std::string> files;
  std::string error;  // part of the message, after the results folder's path
};

// Each case breaks one rule of the landmark file's format. With n images a row has n + 2 cells:
// the image, n answers and the empty cell after the last comma. So under a,b,c the row "b,0,1,"
// has 4 cells where 5 are due.
TEST(ReportProgram, MalformedFolderFailsAndWritesNothing) {
  const std::string harrisAbc = "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n";
  const std::vector<MalformedCase> cases = {
      {"no landmark file", {{"notes.txt", "x"}}, ": no landmark file"},
      {"row with a cell too few",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nb,0,1,\nc,0,0,1,\n"}},
       "/Tower.csv:3: wrong cell count: 4 cells where the header at line 1 asks for 5"},
      {"row without its last comma",
       {{"Tower.csv", "HARRIS,a,b\na,1,0\nb,0,1,\n"}},
       "/Tower.csv:2: wrong cell count: 3 cells"},
      {"answer other than 1 or 0",
       {{"Tower.csv", "HARRIS,a,b\na,1,2,\nb,0,1,\n"}},
       "/Tower.csv:2: answer 2 is \"2\" where 1 or 0 was expected"},
      {"block cut short by the end of the file",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nb,0,1,1,\n"}},
       "/Tower.csv:4: the HARRIS block (from line 1) is cut short: the file ends where row \"c\""},
      {"block cut short by the next block",
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,0,\nKLT,a,b,c\na,1,0,0,\nb,0,1,1,\nc,0,0,1,\n"}},
       "/Tower.csv:3: the HARRIS block (from line 1) is cut short: a KLT header stands where row "
       "\"b\""},
      {"no system's name",
       {{"Tower.csv", "ORB 2,a\na,1,\n"}},
       "/Tower.csv:1: unknown system name \"ORB 2\""},
      {"unknown system name after a block",
       {{"Tower.csv", harrisAbc + "harris,a,b,c\n"}},
       "/Tower.csv:5: unknown system name \"harris\""},
      {"blank line after the last block",
       {{"Tower.csv", harrisAbc + "\n"}},
       "/Tower.csv:5: empty line where a block header was expected"},
      {"row image not in the header",
       {{"Tower.csv", "HARRIS,a,b\na,1,0,\nz,0,1,\n"}},
       "/Tower.csv:3: row image \"z\" is not in the header at line 1"},
      {"rows out of order",
       {{"Tower.csv", "HARRIS,a,b\nb,1,0,\na,0,1,\n"}},
       "/Tower.csv:2: row \"b\" is out of place"},
      {"comma in a row image's name",  // images "x,y" and "z"
       {{"Tower.csv", "HARRIS,x,y,z\nx,y,1,0,\nz,0,1,\n"}},
       "/Tower.csv:2: answer 1 is \"y\" where 1 or 0 was expected; if the row image is named "
       "\"x,y\", an image name that contains a comma splits into two cells"},
      {"comma in a header's name",  // images "a" and "b,c"
       {{"Tower.csv", "HARRIS,a,b,c\na,1,0,\nb,c,0,1,\n"}},
       "/Tower.csv:2: wrong cell count: 4 cells where the header at line 1 asks for 5 (the row "
       "image, 3 answers and the empty cell after the last comma); the header names more images "
       "than the row has answers: an image name that contains a comma"},
      {"two runs in one file",
       {{"Tower.csv", harrisAbc + harrisAbc}},
       "/Tower.csv:5: a second HARRIS block (the first starts at line 1): two runs appended"},
      {"blocks over different images",
       {{"Tower.csv", harrisAbc + "KLT,a,b\na,1,0,\nb,0,1,\n"}},
       "/Tower.csv:5: the KLT header names other images than the header at line 1"},
      {"header without images",
       {{"Tower.csv", "HARRIS\n"}},
       "/Tower.csv:1: the HARRIS header names no image"},
      {"a good file before a bad one",
       {{"Abbey.csv", harrisAbc}, {"Bridge.csv", "HARRIS,a\nb,1,\n"}},
       "/Bridge.csv:2: row image \"b\" is not in the header"},
  };
  for (const MalformedCase& malformed : cases) {
    TempFolder folder;
    for (const auto& [name, content] : malformed.files) folder.write(name, content);
    // Gives the failed run something to destroy: the snapshots differ if report/ is cleared before
    // the input has been read in full.
    folder.write("report/earlier.txt", "an earlier report");
    const auto before = folder.snapshot();

    const ProgramRun run = runReport({folder.path().string()});
    EXPECT_EQ(run.exitStatus, 1) << malformed.what;
    // The temporary folder's path is known only at run time, so the full message is put together
    // here.
    const std::string expected = "matchjudge-report: " + folder.path().string() + malformed.error;
    // Compares only the start, since several cases give just the first part of a longer message.
    EXPECT_EQ(run.err.rfind(expected, 0), 0u)
        << malformed.what << "\n  stderr: " << run.err << "\n  expected start: " << expected;
    EXPECT_EQ(run.out, "") << malformed.what;
    EXPECT_EQ(folder.snapshot(), before) << malformed.what;
  }
}

// A session interrupted in Tower's KLT block, before landmark Yard.
TEST(ReportProgram, PartialSessionGivesPartialAndNotStartedRows) {
  TempFolder folder;
  folder.write("session.journal", towerJournal);
  // Holds HARRIS only; the KLT answers expected below come from the journal.
  folder.write("Tower.csv", towerHarrisOnly);
  const ProgramRun run = runReport({folder.path().string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Tower          KLT           4 of 9")) << run.out;
  // The journal lists Yard without any answer to it, which makes its blocks not started instead of
  // missing.
  EXPECT_TRUE(contains(run.out, "Yard           HARRIS   not started")) << run.out;

  const std::string summary = folder.read("report/summary.csv");
  const std::string rater = folder.path().filename().string();
  // KLT on Tower: 4 of 9 judged, 3 matches; distinct pairs (a, b), (a, c),
  // (b, a): 2 matches of 3, Wilson [0.207655, 0.938510].
  EXPECT_TRUE(contains(summary, "\r\nlandmark,Tower,KLT,partial,4,3,0.75,0.666667,1,9,"))
      << summary;
  EXPECT_TRUE(contains(summary, "\r\nlandmark,Yard,HARRIS,not started,,,,,,4,,,,,,,,," + rater +
                                    ",,,,,,,,\r\n"))
      << summary;
  // All of Tower's and Yard's pairs: 9 + 4, so that the rater shows as partial.
  EXPECT_TRUE(contains(summary, "\r\nall landmarks,,HARRIS,partial,9,4,0.444444,0.166667,0.666667,13,"))
      << summary;
  const std::string judgements = folder.read("report/judgements.csv");
  // The journal holds two answers to this pair, the first of them taken back; the later one, 1, is
  // what gets reported.
  EXPECT_TRUE(contains(judgements, "\r\nTower,KLT,a,b,1," + rater + "\r\n")) << judgements;
  // (b, b) comes right after the last answered pair, (b, a). Unjudged pairs get no row at all, not
  // a row with an empty answer.
  EXPECT_FALSE(contains(judgements, "Tower,KLT,b,b,")) << judgements;
}

// Two raters over the same landmark, differing in exactly two answers, so that every agreement
// figure can be worked out by hand. Only ann has evidence, which must not stop the report for
// both.
TEST(ReportProgram, TwoRatersGiveAgreementAndTheirDisagreements) {
  TempFolder ann, bob, out;
  ann.write("Tower.csv", towerHarrisAndKlt);
  // Bob differs on HARRIS (a, b) and KLT (c, a).
  bob.write("Tower.csv",
            "HARRIS,a,b,c\na,1,1,0,\nb,0,1,1,\nc,0,0,1,\nKLT,a,b,c\na,1,1,0,\nb,1,1,0,\nc,1,0,1,\n");
  ann.write("evidence.csv", towerEvidence);
  const std::string report = (out.path() / "report").string();
  const ProgramRun run = runReport(
      {"--out", report, "--rater", "ann=" + ann.string(), "--rater", "bob=" + bob.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Rater ann:\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "Rater bob:\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "Report written to " + report + "\n")) << run.out;
  // Six distinct pairs for each of HARRIS and KLT give the 12 items. Two of them disagree, and of
  // the 24 answers 8 are matches (ann 3, bob 5) and 16 are not: alpha = 1 - (2/12) / (2 x 8 x 16 /
  // (24 x 23)) = 0.6406.
  EXPECT_TRUE(contains(run.out, "Krippendorff's alpha over all systems (12 items): 0.64, cluster "
                                "95% [0.64, 0.64]\n"))
      << run.out;

  // Compared as a whole file, so pairs on which the raters agree must not appear. The last two
  // columns follow the order of the --rater options.
  EXPECT_EQ(out.read("report/disagreements.csv"),
            "landmark,system,row_image,column_image,self_pair,ann,bob\r\n"
            "Tower,HARRIS,a,b,0,0,1\r\n"
            "Tower,KLT,c,a,0,0,1\r\n");
  // HARRIS: 5 of 6 distinct pairs agree; ann 1 match of 6, bob 2: pe =
  // (1/6)(2/6) + (5/6)(4/6) = 22/36, kappa = (30/36 - 22/36) / (14/36) = 4/7.
  const std::string agreement = out.read("report/agreement.csv");
  // One landmark: every resample is Tower, the interval its value.
  EXPECT_TRUE(contains(agreement, "\r\nHARRIS,Cohen's kappa,ann,bob,6,0.571429,0.571429,0.571429,2000,20121\r\n"))
      << agreement;
  EXPECT_TRUE(contains(agreement, "\r\nHARRIS,percent agreement,ann,bob,6,0.833333,")) << agreement;
  // Neither rater judged SIFT: the row stays, with 0 items and with its value and interval empty,
  // instead of a division by zero.
  EXPECT_TRUE(contains(agreement, "\r\nSIFT,Krippendorff's alpha,,,0,,,,2000,20121\r\n")) << agreement;
  EXPECT_TRUE(contains(agreement, "\r\nall systems,Fleiss' kappa,,,12,")) << agreement;
  const std::string judgements = out.read("report/judgements.csv");
  EXPECT_TRUE(contains(judgements, "\r\nTower,HARRIS,a,b,0,ann\r\n")) << judgements;
  EXPECT_TRUE(contains(judgements, "\r\nTower,HARRIS,a,b,1,bob\r\n")) << judgements;
  // Ann's evidence: SIFT's 2x2 table with the rule stated.
  const std::string evidence = out.read("report/evidence.csv");
  // Two pairs judged a match, one verified and one not, followed by the rule's 0.5 and 15. The
  // last three figures are means over the two pairs with ground truth, the first being (0.25 +
  // 0.1) / 2 = 0.175.
  EXPECT_TRUE(contains(evidence, "\r\nann,SIFT,match,2,1,1,0.5,15,3,2,0.175,0.35,0.575\r\n"))
      << evidence;
  EXPECT_TRUE(contains(evidence, "\r\nann,SIFT,mismatch,3,1,2,0.5,15,3,1,0.1,0.2,0.5\r\n"))
      << evidence;
  for (const char* file : {"summary.csv", "summary.pdf", "summary.svg", "summary-page-01.png",
                           "figure.pdf", "figure.svg", "figure.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(out.path() / "report" / file)) << file;
  // The results folders themselves are left as they were.
  EXPECT_FALSE(std::filesystem::exists(ann.path() / "report"));
}

// Bob's file is well formed in itself, as its header and rows agree on image x. The fault appears
// only when the folders are held against each other, so it exits with 1 like other faults of
// content.
TEST(ReportProgram, FoldersOfDifferentDataSetsAreRefused) {
  TempFolder ann, bob, out;
  ann.write("Tower.csv", towerHarrisAndKlt);
  bob.write("Tower.csv", "HARRIS,a,x,c\na,1,1,0,\nx,0,1,1,\nc,0,0,1,\n");
  const ProgramRun run =
      runReport({"--out", (out.path() / "report").string(), ann.string(), bob.string()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(contains(run.err, "are not of the same data set: landmark \"Tower\", image 2: \"b\" "
                                "against \"x\""))
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(out.path() / "report"));
}

// Mixes both ways to name a rater: a label given with --rater, which may contain a space, and a
// bare folder after "--", which takes the folder's own name.
TEST(ReportProgram, FolderNamesAfterTwoDashesAndRaterLabels) {
  TempFolder ann, bob, out;
  ann.write("Tower.csv", towerHarrisAndKlt);
  bob.write("Tower.csv", towerHarrisAndKlt);
  const std::string report = (out.path() / "r").string();
  const ProgramRun run =
      runReport({"--out", report, "--rater", "Ann Smith=" + ann.string(), "--", bob.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The raters gave identical answers, so the file consists of its header alone.
  const std::string header = out.read("r/disagreements.csv");
  EXPECT_EQ(header, "landmark,system,row_image,column_image,self_pair,Ann Smith," +
                        bob.path().filename().string() + "\r\n");
}

// The trailing slash makes the two paths differ as text, so comparing the arguments as strings
// would not be enough to give the warning. It is only a warning: the report is still written.
TEST(ReportProgram, OneFolderUnderTwoRaterNamesIsWarnedOf) {
  TempFolder ann, out;
  ann.write("Tower.csv", towerHarrisAndKlt);
  const ProgramRun run = runReport({"--out", (out.path() / "r").string(), "--rater",
                                    "ann=" + ann.string(), "--rater", "bob=" + ann.string() + "/"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "warning: raters \"ann\" and \"bob\" are the same folder")) << run.err;
}

// evidence.csv is held against the journal: a flipped answer stops the
// report as a landmark file that disagrees would; a row that never reached
// the file is a warning.
TEST(ReportProgram, EvidenceIsCheckedAgainstTheJournal) {
  // Builds one evidence row from a pair such as "ab", row image first, which limits it to
  // one-letter image names. The measurements are the same in every row, so the cases differ only
  // in answers and in which rows are present.
  const auto row = [](const std::string& system, const std::string& pair, char answer, char takenBack) {
    return "Tower," + system + "," + pair.substr(0, 1) + "," + pair.substr(1, 1) +
           ",5,5,4,4,3,4,4,,,,,1.0,1.0," + answer + "," + takenBack + "\r\n";
  };
  // towerJournal's answers in order: HARRIS's nine, then KLT's four with
  // (a, b) taken back and answered again.
  std::vector<std::string> rows;
  for (const auto& [pair, answer] : std::vector<std::pair<std::string, char>>{
           {"aa", '1'}, {"ab", '0'}, {"ac", '0'}, {"ba", '0'}, {"bb", '1'}, {"bc", '1'},
           {"ca", '0'}, {"cb", '0'}, {"cc", '1'}})
    rows.push_back(row("HARRIS", pair, answer, '0'));
  rows.push_back(row("KLT", "aa", '1', '0'));
  // The answer taken back keeps its row, marked by the last column, and the new answer follows in
  // a row of its own.
  rows.push_back(row("KLT", "ab", '0', '1'));
  rows.push_back(row("KLT", "ab", '1', '0'));
  rows.push_back(row("KLT", "ac", '0', '0'));
  rows.push_back(row("KLT", "ba", '1', '0'));
  const auto join = [&](std::vector<std::string> kept) {
    std::string text = evidenceHeader;
    for (const std::string& each : kept) text += each;
    return text;
  };
  // Each copy departs from the recorded rows in one place, so that its message can have only one
  // cause.
  std::vector<std::string> flipped = rows, deleted = rows;
  flipped[1] = row("HARRIS", "ab", '1', '0');
  deleted.erase(deleted.begin() + 3);
  struct Case {
    std::string what, evidence;
    int exitStatus;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"as recorded", join(rows), 0, ""},
      {"an answer flipped", join(flipped), 1,
       "evidence.csv line 3: the answer 1 to HARRIS (a, b) is not among the journal's answers"},
      {"a row deleted", join(deleted), 0,
       "warning: FOLDER/evidence.csv lacks the rows of 1 answer of FOLDER/session.journal"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("session.journal", towerJournal);
    folder.write("Tower.csv", towerHarrisOnly);
    folder.write("evidence.csv", c.evidence);
    const ProgramRun run = runReport({folder.path().string()});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.what << ": " << run.err;
    std::string err = c.err;
    // The warning names two files in the folder, so the placeholder is replaced until none is
    // left.
    for (size_t at; (at = err.find("FOLDER")) != std::string::npos;)
      err.replace(at, 6, folder.path().string());
    // An empty expectation needs its own branch, because contains would accept any output for it.
    if (err.empty())
      EXPECT_EQ(run.err, "") << c.what;
    else
      EXPECT_TRUE(contains(run.err, err)) << c.what << ": " << run.err;
  }
}

// A session that judged the four built-in systems and an outside one: the
// journal names the five, the landmark file has five blocks, and every table
// and the figure carry the fifth beside the others.
TEST(ReportProgram, ReportsAFolderOfFiveSystems) {
  const std::vector<std::string> systems = {"HARRIS", "KLT", "SIFT", "SURF", "sp+lg"};
  // Read "01" as (a, a) answered 0 and (a, b) answered 1. With row b fixed, sp+lg has matches on
  // (a, a) and (b, b) only.
  const std::vector<std::string> blocks = {"11", "01", "10", "00", "10"};  // row a, per system; row b is 0,1
  std::string journal = "matchjudge journal 3\nsystems\tHARRIS\tKLT\tSIFT\tSURF\tsp+lg\n"
                        "landmark\tTower\ttower/a.png\ttower/b.png\n";
  std::string landmarkFile, evidence = evidenceHeader;
  // Writes the same answers into the journal, the landmark file and the evidence. The three have
  // to tell one story, as the program checks them against each other and a contradiction would end
  // the run with status 1.
  for (size_t s = 0; s < systems.size(); ++s) {
    landmarkFile += systems[s] + ",a,b\na," + blocks[s].substr(0, 1) + "," + blocks[s].substr(1, 1) + ",\nb,0,1,\n";
    const std::string answers[2][2] = {{blocks[s].substr(0, 1), blocks[s].substr(1, 1)}, {"0", "1"}};
    const char* images[] = {"a", "b"};
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        // The journal names images by path and the CSV files by bare name: tower/a.png here is a
        // there.
        journal += "judgement\tTower\t" + systems[s] + "\ttower/" + images[row] + ".png\ttower/" + images[column] +
                   ".png\t" + answers[row][column] + "\n";
        evidence += "Tower," + systems[s] + "," + images[row] + "," + images[column] +
                    ",500,500,60,40,3,30,31,,,,,10.0,900.0," + answers[row][column] + ",0\r\n";
      }
    }
  }
  TempFolder ann, bob, out;
  // Both raters start from identical files; bob's three are then changed in the same single
  // answer.
  for (const TempFolder* folder : {&ann, &bob}) {
    folder->write("session.journal", journal);
    folder->write("Tower.csv", landmarkFile);
    folder->write("evidence.csv", evidence);
  }
  // bob says no to sp+lg's (a, b), where ann says yes.
  std::string bobs = readFile(bob.path() / "Tower.csv");
  // SIFT's block holds the same row "a,1,0,", so the search runs from the end to reach sp+lg, the
  // last block. Ann's answer to (a, b) stays 0 and bob's becomes 1.
  bobs.replace(bobs.rfind("a,1,0,"), 6, "a,1,1,");
  bob.write("Tower.csv", bobs);
  std::string bobsJournal = journal;
  const std::string annsAnswer = "judgement\tTower\tsp+lg\ttower/a.png\ttower/b.png\t0\n";
  // If the line were not found, replace would get npos and throw std::out_of_range, so the test
  // cannot go on with an unchanged journal.
  bobsJournal.replace(bobsJournal.find(annsAnswer), annsAnswer.size(),
                      "judgement\tTower\tsp+lg\ttower/a.png\ttower/b.png\t1\n");
  bob.write("session.journal", bobsJournal);
  std::string bobsEvidence = evidence;
  const std::string annsRow = "Tower,sp+lg,a,b,500,500,60,40,3,30,31,,,,,10.0,900.0,0,0\r\n";
  bobsEvidence.replace(bobsEvidence.find(annsRow), annsRow.size(),
                       "Tower,sp+lg,a,b,500,500,60,40,3,30,31,,,,,10.0,900.0,1,0\r\n");
  bob.write("evidence.csv", bobsEvidence);

  const ProgramRun run = runReport({"--out", out.file("report"), "--rater", "ann=" + ann.string(), "--rater",
                                    "bob=" + bob.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string summary = out.read("report/summary.csv");
  // 4 pairs judged with 2 matches is ann's row; bob has 3 matches. With a single landmark the row
  // over all landmarks repeats the same counts.
  EXPECT_TRUE(contains(summary, "landmark,Tower,sp+lg,judged,4,2,")) << summary;
  EXPECT_TRUE(contains(summary, "all landmarks,,sp+lg,judged,4,2,")) << summary;
  EXPECT_TRUE(contains(out.read("report/judgements.csv"), "Tower,sp+lg,a,a,1,ann\r\n"));
  // The one changed answer is the only disagreement, so the other four systems must add no row.
  EXPECT_EQ(out.read("report/disagreements.csv"),
            "landmark,system,row_image,column_image,self_pair,ann,bob\r\nTower,sp+lg,a,b,0,0,1\r\n");
  EXPECT_TRUE(contains(out.read("report/agreement.csv"), "sp+lg,Cohen's kappa,ann,bob,"));
  EXPECT_TRUE(contains(out.read("report/evidence.csv"), "ann,sp+lg,match,"));
  EXPECT_TRUE(contains(run.out, "sp+lg"));
  for (const char* figure : {"report/summary-page-01.png", "report/figure.png"})
    EXPECT_FALSE(cv::imread(out.file(figure)).empty()) << figure;
}
