/*
 * Covers the session journal, a text file of tab-separated lines that logs judgements and undos as
 * they happen. create writes a header and the listing, the record methods append a line each, and
 * readJournal turns the file back into a listing and events. A reader that finds a torn last line
 * reports the length of the whole lines, and reopen takes that length to continue from there. A
 * live SessionJournal holds a lock on its file, so tests that reopen or take a journal first let
 * the earlier object go. The rest concerns malformed files, failed writes and vanished folders.
 */
#include "results/session_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The default listing: one landmark with two images. An image is named by its path, with the
// landmark's folder in front.
const JournalListing bridgeListing = {{"bridge", {"bridge/a.png", "bridge/b.png"}}};

// Creates a journal and records a test failure with the reason if that does not work. EXPECT is
// used since GoogleTest's ASSERT macros need a function that returns void. The caller owns the
// journal, and its lock lasts as long as the pointer.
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
    // The scope closes the journal, so what is read below comes from a finished file.
    auto journal = newJournal(path, listing);
    journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true);
    journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/b.png", false);
    journal->recordUndo("bridge", "HARRIS", "bridge/a.png", "bridge/b.png");
    journal->recordJudgement("odd\tname", "SURF", "odd\tname/x\\y\n.png", "odd\tname/p,q r.png", true);
  }
  const Journal journal = readJournal(path);
  EXPECT_EQ(journal.listing, listing);
  EXPECT_FALSE(journal.tornLastLine);
  // With nothing torn, the whole lines make up the entire file.
  EXPECT_EQ(journal.wholeLinesLength, fs::file_size(path));
  // An undo does not remove the judgement it takes back. Both stay in the log as events of their
  // own, so three judgements and one undo make four.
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

TEST(SessionJournal, TheFeatureSizeFollowsTheListingAndReadsBack) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  std::string error;
  {
    // The feature size is the optional argument after error; a journal created without it has no
    // such line.
    auto journal = SessionJournal::create(path, bridgeListing, error, 2.5);
    ASSERT_TRUE(journal) << error;
    journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true);
  }
  // The size stands between the listing and the first judgement, the place the reader insists on:
  // it refuses one that comes after an answer.
  EXPECT_EQ(temp.read("session.journal"),
            "matchjudge journal 2\nlandmark\tbridge\tbridge/a.png\tbridge/b.png\nfeature-megapixels\t2.5\n"
            "judgement\tbridge\tHARRIS\tbridge/a.png\tbridge/a.png\t1\n");
  const Journal journal = readJournal(path);
  EXPECT_EQ(journal.featureMegapixels, 2.5);
  EXPECT_EQ(journal.events.size(), 1u);
  // A journal without the line computed features at the photographs' size.
  EXPECT_EQ(readJournal(temp.write("old.journal", "matchjudge journal 1\nlandmark\tL\tL/a.png\n").string())
                .featureMegapixels,
            0);
}

TEST(SessionJournal, TheFileIsPlainTextOneLinePerRecord) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  // The journal is a temporary that is destroyed at the end of this statement, so the file is
  // closed before it is compared.
  newJournal(path)->recordJudgement("bridge", "KLT", "bridge/a.png", "bridge/b.png", true);
  EXPECT_EQ(readFile(path),
            "matchjudge journal 2\n"
            "landmark\tbridge\tbridge/a.png\tbridge/b.png\n"
            "judgement\tbridge\tKLT\tbridge/a.png\tbridge/b.png\t1\n");
}

TEST(SessionJournal, PhotographLinesGiveEachImageItsSizeAndHash) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  // A photograph that could not be read still gets its line, with size 0 and the word "unreadable"
  // in place of a hash, so that both images are accounted for.
  const PhotographIdentities photographs = {{"bridge/a.png", {48213, "crc32:9f1c04e2"}},
                                            {"bridge/b.png", {0, "unreadable"}}};
  std::string error;
  ASSERT_TRUE(SessionJournal::create(path, bridgeListing, photographs, error)) << error;
  EXPECT_EQ(readFile(path),
            "matchjudge journal 2\n"
            "landmark\tbridge\tbridge/a.png\tbridge/b.png\n"
            "photograph\tbridge/a.png\t48213\tcrc32:9f1c04e2\n"
            "photograph\tbridge/b.png\t0\tunreadable\n");
  // The identities must come back equal, the unreadable one included. The format has them from
  // version 2 on.
  const Journal read = readJournal(path);
  EXPECT_EQ(read.version, 2);
  EXPECT_TRUE(read.identifiesPhotographs());
  EXPECT_EQ(read.photographs, photographs);
}

// Journals written before photographs were identified are read as they
// are, and say that they cannot tell a changed one.
TEST(SessionJournal, AJournalOfTheFirstVersionIsReadWithoutPhotographs) {
  TempFolder temp;
  const std::string path = temp.write("session.journal",
                                      "matchjudge journal 1\nlandmark\tL\tL/a.png\n"
                                      "judgement\tL\tHARRIS\tL/a.png\tL/a.png\t1\n")
                               .string();
  const Journal read = readJournal(path);
  EXPECT_EQ(read.version, 1);
  // Lets a caller tell a journal that knows no photographs from one whose photographs can be
  // compared.
  EXPECT_FALSE(read.identifiesPhotographs());
  EXPECT_TRUE(read.photographs.empty());
  EXPECT_EQ(read.events.size(), 1u);
}

TEST(SessionJournal, ATornLastLineIsLeftOutAndDroppedOnReopen) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  newJournal(path)->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true);
  // Taken before the torn part is added, as the length that reading must report and reopening must
  // cut back to.
  const std::size_t whole = fs::file_size(path);
  // Writes past the journal class a line that stops inside its third field and has no line end, as
  // an interrupted write would leave it.
  std::ofstream(path, std::ios::app) << "judgement\tbridge\tHAR";

  const Journal journal = readJournal(path);
  EXPECT_TRUE(journal.tornLastLine);
  EXPECT_EQ(journal.events.size(), 1u);
  // The torn bytes are not counted, so this is the offset at which the next record belongs.
  EXPECT_EQ(journal.wholeLinesLength, whole);

  std::string error;
  // reopen is given the length of the whole lines, so the fragment goes and the new record starts
  // on a line of its own. Appended behind the fragment, the two would run together into one
  // malformed line.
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
  // An existing file is refused whatever it holds; this one is no journal at all. Its content must
  // stay as it was, and the error must name the path.
  EXPECT_EQ(SessionJournal::create(path, bridgeListing, error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_EQ(readFile(path), "someone else's\n");
}

namespace {

// A journal text that must be refused, with the part of the message that tells why.
struct MalformedJournalCase {
  // Becomes the test's name once characters that are neither letters nor digits are replaced.
  const char* what;
  std::string text;
  // Looked for anywhere in the error, so the rest of the message, such as the path, is not pinned
  // down here.
  std::string message;
};

}  // namespace

class MalformedJournal : public testing::TestWithParam<MalformedJournalCase> {};

TEST_P(MalformedJournal, IsRefusedNamingTheLine) {
  TempFolder temp;
  const std::string path = temp.write("session.journal", GetParam().text).string();
  try {
    // Must throw. The FAIL after it is reached only when the text was accepted, and an exception
    // of another type is not caught here and fails the test as well.
    readJournal(path);
    FAIL() << "accepted " << GetParam().what;
  } catch (const JournalError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

const std::string header = "matchjudge journal 1\nlandmark\tL\tL/a.png\n";
// The same two lines in version 2, for the cases about photograph lines, which version 1 does not
// know.
const std::string version2 = "matchjudge journal 2\nlandmark\tL\tL/a.png\n";

// The cases pin down the order of a journal: systems only in version 3 and directly after the
// first line, photographs after the landmark that lists them, and both photographs and the feature
// size before the first judgement. Counts of fields include the record's name, so
// "judgement\tL\tHARRIS\tL/a.png" has 4 instead of 6. A short line is an error here because
// another line follows it; as the last line it could count as torn.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedJournal,
    testing::Values(MalformedJournalCase{"an empty file", "", "is empty"},
                    MalformedJournalCase{"another file", "HARRIS,a,b\n", "line 1: not a matchjudge journal"},
                    MalformedJournalCase{"a line cut short in the middle",
                                  header + "judgement\tL\tHARRIS\tL/a.png\n" + "judgement\tL\tHARRIS\tL/a.png\tL/a.png\t1\n",
                                  "line 3: judgement with 4 fields instead of 6"},
                    MalformedJournalCase{"an answer that is no answer", header + "judgement\tL\tKLT\tL/a.png\tL/a.png\ty\n",
                                  "line 3: an answer other than 1 or 0"},
                    MalformedJournalCase{"an unknown record", header + "judged\tL\n", "line 3: unknown record \"judged\""},
                    MalformedJournalCase{"a bad escape", header + "undo\tL\tKLT\tL/a\\x.png\tL/a.png\n",
                                  "line 3: unknown escape"},
                    MalformedJournalCase{"a landmark listed twice", header + "landmark\tL\tL/b.png\n",
                                  "line 3: landmark \"L\" listed twice"},
                    MalformedJournalCase{"systems in a journal of version 2", version2 + "systems\tSIFT\n",
                                  "line 3: unknown record \"systems\""},
                    MalformedJournalCase{"systems after the landmarks",
                                  "matchjudge journal 3\nlandmark\tL\tL/a.png\nsystems\tKLT\n",
                                  "line 3: a systems line after the first record"},
                    MalformedJournalCase{"systems named twice",
                                  "matchjudge journal 3\nsystems\tSIFT\nsystems\tKLT\n",
                                  "line 3: a systems line after the first record"},
                    MalformedJournalCase{"systems without a name", "matchjudge journal 3\nsystems\n",
                                  "line 2: a systems line without systems"},
                    MalformedJournalCase{"a feature size that is no size", header + "feature-megapixels\t0\n",
                                  "line 3: a feature size that is no number of megapixels above 0: \"0\""},
                    MalformedJournalCase{"a feature size given twice",
                                  header + "feature-megapixels\t6\n" + "feature-megapixels\t3\n",
                                  "line 4: the feature size given twice"},
                    MalformedJournalCase{"a feature size after the first answer",
                                  header + "judgement\tL\tKLT\tL/a.png\tL/a.png\t1\n" + "feature-megapixels\t6\n",
                                  "line 4: the feature size given after the first judgement"},
                    MalformedJournalCase{"a later version", "matchjudge journal 4\n" + header.substr(21),
                                  "line 1: a journal of version 4, written by a later matchjudge: this one reads "
                                  "versions 1 to 3"},
                    MalformedJournalCase{"version 0", "matchjudge journal 0\n", "line 1: not a matchjudge journal"},
                    MalformedJournalCase{"a version that is no number", "matchjudge journal 2b\n",
                                  "line 1: not a matchjudge journal"},
                    MalformedJournalCase{"a photograph in the first version",
                                  header + "photograph\tL/a.png\t10\tcrc32:00000000\n",
                                  "line 3: unknown record \"photograph\""},
                    MalformedJournalCase{"a photograph of no landmark",
                                  version2 + "photograph\tL/z.png\t10\tcrc32:00000000\n",
                                  "line 3: photograph \"L/z.png\" of no landmark listed before it"},
                    MalformedJournalCase{"a photograph given twice",
                                  version2 + "photograph\tL/a.png\t10\tcrc32:0\nphotograph\tL/a.png\t10\tcrc32:0\n",
                                  "line 4: photograph \"L/a.png\" given twice"},
                    MalformedJournalCase{"a photograph's size that is no number",
                                  version2 + "photograph\tL/a.png\t-10\tcrc32:0\n",
                                  "line 3: a photograph's size that is no number of bytes: \"-10\""},
                    MalformedJournalCase{"a photograph without its hash", version2 + "photograph\tL/a.png\t10\t\n",
                                  "line 3: a photograph without its content hash"},
                    MalformedJournalCase{"a photograph with a field too many",
                                  version2 + "photograph\tL/a.png\t10\tcrc32:0\tx\n",
                                  "line 3: photograph with 5 fields instead of 4"},
                    MalformedJournalCase{"a photograph after an answer",
                                  version2 + "judgement\tL\tKLT\tL/a.png\tL/a.png\t1\n"
                                             "photograph\tL/a.png\t10\tcrc32:0\n",
                                  "line 4: a photograph after the first judgement"}),
    [](const testing::TestParamInfo<MalformedJournalCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a test's name: "a bad escape"
      // becomes "a_bad_escape". Two cases whose texts come out alike would clash.
      std::string name;
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // may have.
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

namespace {

// A journal as an editor or an interrupted write may leave it, which must still be readable.
struct EditedJournalCase {
  const char* what;
  std::string text;
  // The events that must be read, not counting a torn one.
  std::size_t events;
  // Whether the last line must be reported as torn, and so be dropped when the journal is
  // continued.
  bool torn;
};

const std::string listed = "matchjudge journal 1\nlandmark\tL\tL/a.png\tL/b.png\n";
// Has no line end, so that each case can add its own: LF, CR LF, CR alone or none.
const std::string answer = "judgement\tL\tHARRIS\tL/a.png\tL/b.png\t1";

}  // namespace

class EditedJournal : public testing::TestWithParam<EditedJournalCase> {};

// After reading, the journal is continued and one more answer appended: the
// file must then read back with every record and nothing torn.
TEST_P(EditedJournal, IsReadAndContinuedOnALineOfItsOwn) {
  TempFolder temp;
  const std::string path = temp.write("session.journal", GetParam().text).string();
  const Journal journal = readJournal(path);
  EXPECT_EQ(journal.listing, (JournalListing{{"L", {"L/a.png", "L/b.png"}}}));
  EXPECT_EQ(journal.events.size(), GetParam().events);
  EXPECT_EQ(journal.tornLastLine, GetParam().torn);

  std::string error;
  // A whole last line without its line end is kept, so the next record must not be joined to it; a
  // torn one must be gone by then.
  const auto continued = SessionJournal::reopen(path, journal.wholeLinesLength, error);
  ASSERT_TRUE(continued) << error;
  EXPECT_TRUE(continued->recordJudgement("L", "KLT", "L/a.png", "L/a.png", false));
  const Journal again = readJournal(path);
  EXPECT_FALSE(again.tornLastLine);
  // One more than before shows that the continuation neither lost a record nor merged two.
  ASSERT_EQ(again.events.size(), GetParam().events + 1);
  EXPECT_EQ(again.events.back().system, "KLT");
}

// A missing line end alone does not make an answer or an undo torn: it counts if its last field is
// complete. The undo that ends in "L/b.p" names no listed image, and the answer without its final
// 1 has an empty last field, so both are torn and the earlier answer is the one event left.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditedJournal,
    testing::Values(EditedJournalCase{"a byte-order mark", "\xEF\xBB\xBF" + listed + answer + "\n", 1, false},
                    EditedJournalCase{"CR LF line ends", "matchjudge journal 1\r\nlandmark\tL\tL/a.png\tL/b.png\r\n" +
                                                             answer + "\r\n", 1, false},
                    EditedJournalCase{"a last answer without its line end", listed + answer, 1, false},
                    EditedJournalCase{"a last undo without its line end",
                                      listed + answer + "\nundo\tL\tHARRIS\tL/a.png\tL/b.png", 2, false},
                    EditedJournalCase{"a last line with CR but no LF", listed + answer + "\r", 1, false},
                    EditedJournalCase{"an undo cut in its last path", listed + answer + "\nundo\tL\tHARRIS\tL/a.png\tL/b.p",
                                      1, true},
                    EditedJournalCase{"an answer cut before its value", listed + answer + "\n" + answer.substr(0, answer.size() - 1), 1,
                                      true}),
    [](const testing::TestParamInfo<EditedJournalCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SessionJournal, OnlyASessionOfOtherSystemsNamesThemInVersionThree) {
  TempFolder temp;
  const JournalListing listing = {{"L", {"L/a.png"}}};
  const PhotographIdentities photographs = {{"L/a.png", {10, "crc32:00000000"}}};
  std::string error;
  const std::string builtIn = temp.file("builtin.journal"), named = temp.file("named.journal");
  // Without a list of systems the journal stays at version 2, even though it has photographs.
  ASSERT_TRUE(SessionJournal::create(builtIn, listing, photographs, error)) << error;
  // The 6 is the feature size and the list names the systems. Giving the list is what raises the
  // version to 3.
  ASSERT_TRUE(SessionJournal::create(named, listing, photographs, error, 6, {"SIFT", "sp+lg"})) << error;
  // rfind with position 0 tests for a prefix: it returns 0 if the text starts so, and npos
  // otherwise.
  EXPECT_EQ(readFile(builtIn).rfind("matchjudge journal 2\nlandmark\t", 0), 0u);
  EXPECT_EQ(readFile(named).rfind("matchjudge journal 3\nsystems\tSIFT\tsp+lg\nlandmark\tL\tL/a.png\n", 0), 0u);
  // An empty list is how the reader reports a journal that names no systems.
  EXPECT_TRUE(readJournal(builtIn).systems.empty());
  const Journal journal = readJournal(named);
  EXPECT_EQ(journal.systems, (std::vector<std::string>{"SIFT", "sp+lg"}));
  EXPECT_EQ(journal.listing, listing);
  EXPECT_EQ(journal.photographs, photographs);
  EXPECT_EQ(journal.featureMegapixels, 6);
}

// A landmark line cut in its last path would still read as one.
TEST(SessionJournal, ALandmarkLineWithoutItsLineEndIsTorn) {
  TempFolder temp;
  const Journal journal =
      readJournal(temp.write("session.journal", "matchjudge journal 1\nlandmark\tL\tL/a.png\tL/b.png").string());
  EXPECT_TRUE(journal.tornLastLine);
  // The landmark is left out altogether. Unlike an answer, whose last field is a plain 1 or 0, a
  // cut path cannot be recognised, as no earlier line lists it.
  EXPECT_TRUE(journal.listing.empty());
  // The first line, "matchjudge journal 1" with its line end, is 21 bytes long and is all that
  // counts as whole.
  EXPECT_EQ(journal.wholeLinesLength, 21u);
}

TEST(SessionJournal, AMessageQuotesAShortPrintableExcerpt) {
  TempFolder temp;
  // Two control bytes and 100000 letters form the record's name, so a message that quoted it in
  // full would be huge and would put raw bytes on the terminal.
  const std::string path =
      temp.write("session.journal", header + "\x01\x02" + std::string(100000, 'z') + "\tL\n").string();
  try {
    readJournal(path);
    FAIL() << "accepted a binary line";
  } catch (const JournalError& error) {
    const std::string message = error.what();
    // The path may be of any length, so the limit of 140 characters applies to the rest of the
    // message.
    EXPECT_LT(message.size(), path.size() + 140) << message;
    EXPECT_NE(message.find("unknown record \"\\x01\\x02zzz"), std::string::npos) << message;
    // The dots before the closing quote show that the excerpt was cut.
    EXPECT_NE(message.find("zzz...\""), std::string::npos) << message;
  }
}

// The parameter is the kind of file in the very words the message uses for it.
class SpecialFileAsJournal : public testing::TestWithParam<const char*> {};

// Neither reading nor taking the journal may hang on a pipe or throw
// anything but a clear error for a folder.
TEST_P(SpecialFileAsJournal, IsRefusedAtOnceAsNoRegularFile) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  const std::string kind = GetParam();
  if (kind == "a folder") {
    fs::create_directory(path);
  } else {
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait for
    // ever.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  const std::string expected = path + " is " + kind + ", not a regular file";
  // Runs on a thread of its own, so that the test can stop waiting and report a hang. Both
  // messages are returned in one string, joined by a bar, and compared after the wait.
  auto attempt = std::async(std::launch::async, [&] {
    std::string readError;
    try {
      readJournal(path);
    } catch (const JournalError& error) {
      readError = error.what();
    }
    std::string takeError;
    // take reports through its return value and the error text, while readJournal throws; both
    // must give the same message.
    EXPECT_EQ(SessionJournal::take(path, takeError), nullptr);
    return readError + "|" + takeError;
  });
  ASSERT_EQ(attempt.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "hangs on " << kind;
  EXPECT_EQ(attempt.get(), expected + "|" + expected);
}

// The parameters contain spaces, which a test's name may not, so each gets a short name.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileAsJournal, testing::Values("a folder", "a named pipe"),
                         [](const auto& info) { return std::string(info.param) == "a folder" ? std::string("folder") : "pipe"; });

TEST(SessionJournal, ASecondTakerIsRefusedNamingTheHolder) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  // Kept in a variable, because the lock would end with a temporary before the second attempt.
  const auto holder = newJournal(path);
  std::string error;
  EXPECT_EQ(SessionJournal::take(path, error), nullptr);
  // Holder and second taker are the same process here, so its own number is expected. The lock
  // must therefore also refuse a second opening within one process.
  EXPECT_EQ(error, path + " is in use by process " + std::to_string(getpid()) +
                       ": one session at a time may write to a results folder");
  // reopen is held to the same lock, even with the right length of the file.
  EXPECT_EQ(SessionJournal::reopen(path, fs::file_size(path), error), nullptr);
}

TEST(SessionJournal, TheLockEndsWithTheJournal) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  // The returned journal is dropped at once, which releases the lock but leaves the file, so the
  // take below finds a free journal.
  newJournal(path);
  std::string error;
  EXPECT_NE(SessionJournal::take(path, error), nullptr) << error;
}

TEST(SessionJournal, AFailedWriteIsCutBackAndRetried) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  const auto journal = newJournal(path);
  ASSERT_TRUE(journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true));
  // The state to which a failed write must return the file.
  const std::string before = readFile(path);
  {
    // Room for part of the next line only: the disk fills while it is written.
    const FileSizeLimit full(before.size() + 10);
    EXPECT_FALSE(journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/b.png", false));
    // The part that fitted has been cut off again, so the file still ends with a whole line.
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(journal->hasFailedRecord());
    // Only the start is compared, since the system's own reason follows it.
    EXPECT_EQ(journal->failure().rfind("cannot write the journal " + path + ": ", 0), 0u) << journal->failure();
    // Nothing overtakes the line that is waiting.
    EXPECT_FALSE(journal->recordUndo("bridge", "HARRIS", "bridge/a.png", "bridge/a.png"));
    // The limit still holds, so the retry fails too and must again leave no part of the line
    // behind.
    EXPECT_FALSE(journal->retryFailedRecord());
    EXPECT_EQ(readFile(path), before);
  }
  // The limit has ended with the scope, and the waiting line can be written whole.
  EXPECT_TRUE(journal->retryFailedRecord());
  EXPECT_FALSE(journal->hasFailedRecord());
  const Journal read = readJournal(path);
  EXPECT_FALSE(read.tornLastLine);
  // Two events and not three: the undo that was refused meanwhile was not queued, so a caller that
  // still wants it has to record it again.
  ASSERT_EQ(read.events.size(), 2u);
  EXPECT_EQ(read.events[1].columnImage, "bridge/b.png");
  EXPECT_FALSE(read.events[1].isMatch);
}

TEST(SessionJournal, AHeaderThatCannotBeWrittenLeavesNoFile) {
  TempFolder temp;
  const std::string path = temp.file("session.journal");
  std::string error;
  {
    // Eight bytes do not even hold the first line, which takes 21.
    const FileSizeLimit full(8);
    EXPECT_EQ(SessionJournal::create(path, bridgeListing, error), nullptr);
  }
  EXPECT_EQ(error.rfind("cannot write the journal " + path + ": ", 0), 0u) << error;
  // A partial file left here would block the next attempt, as create refuses a path that exists.
  EXPECT_FALSE(fs::exists(path));
}

// One way for the journal to disappear from its path while the session holds it open.
struct VanishingCase {
  const char* name;
  // Takes the journal's folder away as a user would.
  void (*takeAway)(const fs::path& folder);
};

// Prints the name of a failing case instead of the bytes of the struct.
void PrintTo(const VanishingCase& c, std::ostream* out) { *out << c.name; }

class VanishedFolder : public testing::TestWithParam<VanishingCase> {};

// A folder deleted or moved under the session takes no more answers, and
// says so, as a disk that cannot be written does; nothing brings it back.
TEST_P(VanishedFolder, TakesNoMoreRecordsAndSaysTheJournalIsGone) {
  TempFolder temp;
  const fs::path folder = temp.path() / "results" / "run";
  // The journal lies two folders down, so that a case can remove or rename its folders without
  // touching temp itself.
  fs::create_directories(folder);
  const std::string path = (folder / "session.journal").string();
  const auto journal = newJournal(path);
  ASSERT_TRUE(journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/a.png", true));
  // Makes sure that the change below comes from takeAway and was not reported from the start.
  EXPECT_FALSE(journal->isGone());
  GetParam().takeAway(folder);
  // On POSIX systems a write to an open file succeeds even after the file was deleted or moved.
  // The record must still be refused, so a successful write is not enough: the journal has to
  // notice that its path no longer leads to it.
  EXPECT_FALSE(journal->recordJudgement("bridge", "HARRIS", "bridge/a.png", "bridge/b.png", false));
  EXPECT_TRUE(journal->isGone());
  EXPECT_TRUE(journal->hasFailedRecord());
  EXPECT_EQ(journal->failure(),
            "the journal " + path + " is gone: its results folder was deleted or moved while the session ran");
  // Retrying must not create the file or its folder anew, as a fresh journal would lack the
  // earlier answers.
  EXPECT_FALSE(journal->retryFailedRecord());
  EXPECT_FALSE(fs::exists(path));
}

// The first case removes the parent "results" with all in it. The last leaves the folder in place
// and deletes just the file, yet the same message is expected.
INSTANTIATE_TEST_SUITE_P(
    Ways, VanishedFolder,
    testing::Values(VanishingCase{"Deleted", [](const fs::path& folder) { fs::remove_all(folder.parent_path()); }},
                    VanishingCase{"Moved", [](const fs::path& folder) {
                                    // The journal still exists under the new name, but no longer
                                    // at the path the session was given, and that counts as gone.
                                    fs::rename(folder, folder.parent_path() / "elsewhere");
                                  }},
                    VanishingCase{"JournalAloneDeleted",
                                  [](const fs::path& folder) { fs::remove(folder / "session.journal"); }}),
    [](const testing::TestParamInfo<VanishingCase>& info) { return std::string(info.param.name); });
