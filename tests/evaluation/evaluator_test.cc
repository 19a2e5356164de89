#include "evaluation/evaluator.h"

#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_folder.h"
#include "evaluation/session_resume.h"
#include "views/recording_display.h"
#include "views/window_keys.h"

namespace {

constexpr int y = 'y', n = 'n', u = 'u';

// Two overlapping crops of an aerial photograph: small, and rich enough in
// corners and blobs for every system.
void writeCrops(const TempFolder& temp, const std::string& landmark, const std::vector<std::string>& names) {
  const cv::Mat photo = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::filesystem::path file = temp.path() / "set" / landmark / (names[i] + ".png");
    std::filesystem::create_directories(file.parent_path());
    cv::imwrite(file.string(), photo(cv::Rect(40 + 12 * static_cast<int>(i), 60, 160, 120)));
  }
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the loop and the commands, without the feature systems' own
// chatter, which depends on the images.
std::vector<std::string> loopLines(const std::string& text) {
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(text)) {
    if (line.rfind("DEBUG: ", 0) == 0 || line.rfind("Calculating ", 0) == 0) continue;
    kept.push_back(line);
  }
  return kept;
}

struct Session {
  std::string console;
  std::string errors;
  bool finished;
  std::string resultsFolder;
  RecordingDisplay display;
};

// The recording display of an operator who looks at every picture for a
// while before each key, so that the next pairs can be computed meanwhile.
class DwellingDisplay : public PictureDisplay {
 public:
  DwellingDisplay(PictureDisplay& recording, std::chrono::milliseconds dwell) : recording(recording), dwell(dwell) {}
  void show(const cv::Mat& picture, int seamColumn, double scale) override {
    recording.show(picture, seamColumn, scale);
  }
  double drawingScale(cv::Size fullSize) override { return recording.drawingScale(fullSize); }
  void setTitle(const std::string& title) override { recording.setTitle(title); }
  void setStatus(const std::string& status) override { recording.setStatus(status); }
  void setOverlay(const std::string& text) override { recording.setOverlay(text); }
  void setImageNames(const std::string& left, const std::string& right) override {
    recording.setImageNames(left, right);
  }
  int zoom(Zoom step) override { return recording.zoom(step); }
  void showNow() override { recording.showNow(); }
  int waitForKey() override {
    std::this_thread::sleep_for(dwell);
    return recording.waitForKey();
  }
  int discardPendingKeys(std::chrono::milliseconds minimumView, int actingKey) override {
    return recording.discardPendingKeys(minimumView, actingKey);
  }

 private:
  PictureDisplay& recording;
  std::chrono::milliseconds dwell;
};

struct Pace {
  bool prefetch = true;
  std::chrono::milliseconds dwell{0};
};

std::unique_ptr<Session> judge(const TempFolder& temp, std::vector<int> keys, const LandmarkMap& imageFiles,
                               Pace pace = {}, std::chrono::milliseconds minimumView = {}) {
  auto session = std::make_unique<Session>();
  session->display = RecordingDisplay(std::move(keys));
  DwellingDisplay display(session->display, pace.dwell);
  // The 'm' view's colours come from this thread's generator.
  cv::theRNG() = cv::RNG();
  SessionSettings settings;
  settings.prefetch = pace.prefetch;
  settings.minimumView = minimumView;
  Evaluator tester(display, ResultsRecorder(temp.string() + "/results/"), settings);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  session->finished = tester.run(imageFiles, listingOf(imageFiles, temp.string() + "/set"));
  session->errors = testing::internal::GetCapturedStderr();
  session->console = testing::internal::GetCapturedStdout();
  session->resultsFolder = tester.recorder.resultsFolder;
  return session;
}

LandmarkMap scan(const TempFolder& temp) {
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, temp.string() + "/set");
  return imageFiles;
}

std::vector<int> repeat(const std::vector<int>& keys, int times) {
  std::vector<int> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

}  // namespace

TEST(Evaluator, TheBridgeSessionPrintsItsLinesAndWritesEveryBlock) {
  TempFolder temp;
  writeCrops(temp, "bridge", {"a", "b"});
  const auto session = judge(temp, repeat({y, n, n, y}, 4), scan(temp));

  EXPECT_TRUE(session->finished);
  const std::vector<std::string> lines = linesOf(session->console);
  const std::vector<std::string> opening = {
      "Landmark : bridge",
      "===============================================",
      "Feature System: HARRIS",
      "Calculating keypoints for bridge[a]",
      "Calculating descriptors for bridge[a]",
      "Computing matches for bridge[a] and bridge[a]",
      "Done computing matches",
      ">> Recording a match",
      "Completed 1/4 (25%) comparisons for this system",
      "Calculating keypoints for bridge[b]",
      "Calculating descriptors for bridge[b]",
      "Computing matches for bridge[a] and bridge[b]",
      "Done computing matches",
      ">> Recording a mismatch",
      "Completed 2/4 (50%) comparisons for this system",
      "",
      "Computing matches for bridge[b] and bridge[a]",
  };
  std::vector<std::string> printed;
  for (const std::string& line : lines) {
    if (line.rfind("DEBUG: ", 0) != 0) printed.push_back(line);
  }
  ASSERT_GE(printed.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + opening.size()), opening);

  std::string expected;
  for (const char* system : {"HARRIS", "KLT", "SIFT", "SURF"}) {
    expected += std::string(system) + ",a,b\na,1,0,\nb,0,1,\n";
  }
  EXPECT_EQ(readFile(session->resultsFolder + "bridge.csv"), expected);
  EXPECT_EQ(session->errors, "");
}

TEST(Evaluator, UndoRevisitsThePreviousPairAndTheRowIsWrittenAsReanswered) {
  TempFolder temp;
  writeCrops(temp, "Tower", {"a", "b", "c"});
  // Row a: y y n. Row b: y, n, undo, y, n. Row c: n n y. Then HARRIS's block is
  // written; the session stops inside KLT.
  const auto session = judge(temp, {y, y, n, y, n, u, y, n, n, n, y}, scan(temp));

  EXPECT_FALSE(session->finished);
  EXPECT_EQ(readFile(session->resultsFolder + "Tower.csv"), "HARRIS,a,b,c\na,1,1,0,\nb,1,1,0,\nc,0,0,1,\n");

  const std::vector<std::string> lines = loopLines(session->console);
  const std::vector<std::string> aroundUndo = {
      "Computing matches for Tower[b] and Tower[b]",
      "Done computing matches",
      ">> Recording a mismatch",
      "Completed 5/9 (55.5556%) comparisons for this system",
      "Computing matches for Tower[b] and Tower[c]",
      "Done computing matches",
      "Computing matches for Tower[b] and Tower[b]",
      "Done computing matches",
      ">> Recording a match",
      "Completed 5/9 (55.5556%) comparisons for this system",
  };
  const auto start = std::search(lines.begin(), lines.end(), aroundUndo.begin(), aroundUndo.end());
  EXPECT_NE(start, lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Completed 1/9 (11.1111%) comparisons for this system"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Completed 9/9 (100%) comparisons for this system"), lines.end());
}

TEST(Evaluator, UndoOnTheFirstPairOfARowDoesNothing) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // The u at (a, a) and the u at (b, a) have nothing of their row to take back.
  const auto session = judge(temp, {u, y, y, u, n, n}, scan(temp));
  EXPECT_EQ(readFile(session->resultsFolder + "L.csv"), "HARRIS,a,b\na,1,1,\nb,0,0,\n");
  const std::vector<std::string> lines = loopLines(session->console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Computing matches for L[a] and L[a]"), 2);  // HARRIS, KLT
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Computing matches for L[b] and L[a]"), 1);
}

TEST(Evaluator, IntensityKeysPrintTheNewLevelWithinItsBounds) {
  TempFolder temp;
  writeCrops(temp, "L", {"a"});
  std::vector<int> keys = {'.'};
  keys.insert(keys.end(), 51, ',');
  keys.insert(keys.end(), {',', '.', y});
  const auto session = judge(temp, keys, scan(temp));
  std::vector<std::string> levels;
  for (const std::string& line : loopLines(session->console)) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) levels.push_back(line);
  }
  ASSERT_EQ(levels.size(), 54u);
  EXPECT_EQ(levels.front(), "255");
  EXPECT_EQ(levels[1], "250");
  EXPECT_EQ(levels[51], "0");
  EXPECT_EQ(levels[52], "0");
  EXPECT_EQ(levels[53], "5");
}

TEST(Evaluator, ASingleImageLandmarkAsksFourJudgements) {
  TempFolder temp;
  writeCrops(temp, "solo", {"only"});
  const auto session = judge(temp, {y, n, y, n}, scan(temp));
  EXPECT_TRUE(session->finished);
  const std::vector<std::string> lines = loopLines(session->console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Completed 1/1 (100%) comparisons for this system"), 4);
  EXPECT_EQ(readFile(session->resultsFolder + "solo.csv"),
            "HARRIS,only\nonly,1,\nKLT,only\nonly,0,\nSIFT,only\nonly,1,\nSURF,only\nonly,0,\n");
}

TEST(Evaluator, KeysTypedBeforeAPairIsShownAreDiscarded) {
  TempFolder temp;
  writeCrops(temp, "solo", {"only"});
  constexpr auto early = RecordingDisplay::typedAhead;
  // 'n' and 'u' arrive while KLT's pair is computed, 'n' while SURF's is;
  // the 'u' is kept, and finds nothing to undo on the first pair of a block.
  const auto session = judge(temp, {y, early(n), early(u), y, y, early(n), y}, scan(temp));
  using Call = RecordingDisplay::Call;
  const std::vector<Call>& calls = session->display.calls;
  // Every pair: its first view, then the discard, then the waits.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] != Call::discardPendingKeys) continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(calls[i - 1], Call::show);
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i + 1], Call::waitForKey);
  }
  EXPECT_EQ(session->display.discardCount, 4);
  EXPECT_EQ(session->display.discardedKeys, (std::vector<int>{n, n}));
  EXPECT_TRUE(session->finished);
  EXPECT_EQ(readFile(session->resultsFolder + "solo.csv"),
            "HARRIS,only\nonly,1,\nKLT,only\nonly,1,\nSIFT,only\nonly,1,\nSURF,only\nonly,1,\n");
}

TEST(Evaluator, EveryViewKeyShowsAPictureAndCodesWithoutACommandAreIgnored) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // At (a, b): the five views, 'm' twice, and codes without a command.
  const auto session = judge(temp, {y, 'c', 'k', 'f', 'd', 'm', 'm', 'x', 225, n}, scan(temp));
  // (a, a), (a, b) and the six view keys, then (b, a) when the script ends.
  ASSERT_EQ(session->display.pictures.size(), 2u + 6u + 1u);
  const cv::Mat& first = session->display.pictures[1];
  const cv::Mat& pair = session->display.pictures[2];
  EXPECT_EQ(first.type(), CV_8UC1);
  EXPECT_EQ(pair.size(), first.size());
  EXPECT_EQ(session->display.pictures[6].type(), CV_8UC3);  // 'm' in colour
  // 'd' redraws the first view exactly.
  EXPECT_EQ(cv::norm(session->display.pictures[5], first, cv::NORM_INF), 0);
  EXPECT_EQ(readFile(session->resultsFolder + "L.csv"), "");
}

TEST(Evaluator, EveryNewPairStaysOnScreenTheMinimumViewTimeBeforeKeysCount) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // (a, b) is visited twice: after the undo it is a new visit.
  const auto session = judge(temp, {y, y, u, n, n, n}, scan(temp), {}, std::chrono::milliseconds(250));
  EXPECT_EQ(session->display.minimumViews,
            std::vector<std::chrono::milliseconds>(session->display.discardCount, std::chrono::milliseconds(250)));
  EXPECT_EQ(session->display.discardCount, 6);
}

TEST(Evaluator, BlackOrWhiteColourModeAndHelpKeysRedrawTheViewOnScreen) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // At (a, b): 'b' (black), 'f', 'o' (colour), 'b' (white again), 'o', 'h', 'h', then judged.
  const auto session = judge(temp, {y, 'b', 'f', 'o', 'b', 'o', 'h', 'h', n}, scan(temp));
  const std::vector<cv::Mat>& pictures = session->display.pictures;
  // (a, a), (a, b), then one picture per 'b', 'f', 'o', 'b', 'o', then (b, a).
  ASSERT_EQ(pictures.size(), 2u + 5u + 1u);
  const cv::Mat& whiteFiltered = pictures[1];
  const cv::Mat& blackFiltered = pictures[2];
  const cv::Mat& blackAll = pictures[3];
  const cv::Mat& colourAll = pictures[4];
  const cv::Mat& colourAllWhite = pictures[5];
  const cv::Mat& whiteAll = pictures[6];
  EXPECT_EQ(whiteFiltered.type(), CV_8UC1);
  EXPECT_GT(cv::norm(whiteFiltered, blackFiltered, cv::NORM_INF), 0);
  double darkest = 0;
  cv::minMaxLoc(blackAll, &darkest);
  EXPECT_EQ(darkest, 0);
  EXPECT_EQ(colourAll.type(), CV_8UC3);
  // The colour mode ignores the grey level; leaving it draws grey again.
  EXPECT_EQ(cv::norm(colourAll, colourAllWhite, cv::NORM_INF), 0);
  EXPECT_EQ(whiteAll.type(), CV_8UC1);
  EXPECT_GT(cv::norm(whiteAll, blackAll, cv::NORM_INF), 0);
  EXPECT_EQ(session->display.overlays.size(), 2u);
  const std::vector<std::string> lines = loopLines(session->console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "255"), 1);
}

TEST(Evaluator, TitleAndStatusSayWhereThePairStandsAndWhatWasDoneLast) {
  TempFolder temp;
  writeCrops(temp, "A", {"a"});
  writeCrops(temp, "B", {"a", "b"});
  // A's four systems, then B: HARRIS (a, a) y, (a, b) u.
  const auto session = judge(temp, {y, y, y, y, 'u', y, u}, scan(temp));
  const std::vector<std::string>& titles = session->display.titles;
  for (const char* title : {"Correspond: A 1/2, HARRIS 1/4, a x a, pair 1/1, 0% of the session",
                            "Correspond: A 1/2, SURF 4/4, a x a, pair 1/1, 15% of the session",
                            "Correspond: B 2/2, HARRIS 1/4, a x a, pair 1/4, 20% of the session",
                            "Correspond: B 2/2, HARRIS 1/4, a x b, pair 2/4, 25% of the session"}) {
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
  }
  const std::vector<std::string>& statuses = session->display.statuses;
  const auto said = [&](const std::string& text) {
    return std::any_of(statuses.begin(), statuses.end(),
                       [&](const std::string& status) { return status.find(text) != std::string::npos; });
  };
  // The last action leads, where no window is too narrow for it.
  EXPECT_TRUE(said("nothing to undo | B 2/2 | HARRIS 1/4 | a x a"));  // 'u' on B's first pair
  EXPECT_TRUE(said("recorded match for a -> a | B 2/2 | HARRIS 1/4 | a x b | pair 2/4 | 25% of the session | "
                   "view d: filtered matches | marks grey 255"));
  EXPECT_TRUE(said("undone: a -> a | B 2/2 | HARRIS 1/4 | a x a | pair 1/4 | 20% of the session | "
                   "view d: filtered matches | marks grey 255"));
}

TEST(Evaluator, FromTheAnswerToTheNextPairTheWindowSaysItIsBusy) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // Each pair computed when reached: a pair computed ahead is shown at once.
  const auto session = judge(temp, {y, n}, scan(temp), {false});
  // Brought up to date before each pair is computed, while the pair before
  // is still on screen: the answer is acknowledged at once.
  const std::vector<std::string>& titles = session->display.titlesShownNow;
  const std::vector<std::string>& statuses = session->display.statusesShownNow;
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(titles[1], "Correspond: computing HARRIS a x b ...");
  EXPECT_EQ(statuses[1], "recorded match for a -> a | computing HARRIS a x b ...");
  EXPECT_EQ(statuses[2], "recorded mismatch for a -> b | computing HARRIS b x a ...");
  // The first view of the pair ends the busy state.
  EXPECT_EQ(session->display.titles.back(), "Correspond: L 1/1, HARRIS 1/4, b x a, pair 3/4, 12% of the session");
}

TEST(Evaluator, HelpStaysOnlyUntilTheNextKeyWhichActsAsWell) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  // 'c' hides the help and shows the two images; 'y' hides it and answers.
  const auto session = judge(temp, {'h', 'c', 'h', y}, scan(temp));
  const std::vector<std::string>& overlays = session->display.overlays;
  ASSERT_EQ(overlays.size(), 4u);
  EXPECT_NE(overlays[0].find("Keys"), std::string::npos);
  EXPECT_EQ(overlays[1], "");
  EXPECT_EQ(overlays[2], overlays[0]);
  EXPECT_EQ(overlays[3], "");
  // The first view, 'c', then the next pair's first view.
  EXPECT_EQ(session->display.pictures.size(), 3u);
  const std::vector<std::string> lines = loopLines(session->console);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ">> Recording a match"), 1);
}

TEST(Evaluator, ZoomKeysReachTheWindowAndEveryNewPairOpensWhole) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  const auto session = judge(temp, {'+', keys::panLeft, y, '-', n}, scan(temp));
  using Zoom = PictureDisplay::Zoom;
  EXPECT_EQ(session->display.zoomSteps,
            (std::vector<Zoom>{Zoom::whole, Zoom::in, Zoom::left, Zoom::whole, Zoom::out, Zoom::whole}));
  const std::vector<std::string>& statuses = session->display.statuses;
  EXPECT_NE(std::find_if(statuses.begin(), statuses.end(),
                         [](const std::string& status) { return status.find("| zoom x2, 0: whole picture |") !=
                                                                std::string::npos; }),
            statuses.end());
  EXPECT_EQ(readFile(session->resultsFolder + "L.csv"), "");
}

TEST(Evaluator, UndoPressedWhileThePairIsComputedOrFirstShownActsAtOnce) {
  TempFolder temp;
  writeCrops(temp, "L", {"a", "b"});
  constexpr auto early = RecordingDisplay::typedAhead;
  // 'y' on (a, a), then 'u' and 'y' before (a, b) has been on screen for
  // the minimum view: the undo acts and the 'y' after it is dropped; (a, a)
  // is judged again, 'n'.
  const auto session = judge(temp, {y, early(u), early(y), n, y, y, y}, scan(temp), {}, std::chrono::milliseconds(250));
  EXPECT_EQ(session->display.discardedKeys, (std::vector<int>{y}));
  EXPECT_EQ(session->display.statuses.back().rfind("recorded", 0), 0u);
  const std::vector<std::string> lines = loopLines(session->console);
  // HARRIS's (a, a) twice, then KLT's when the script ends.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Computing matches for L[a] and L[a]"), 3);
  EXPECT_EQ(readFile(session->resultsFolder + "L.csv"), "HARRIS,a,b\na,0,1,\nb,1,1,\n");
}

TEST(Evaluator, ClosingTheWindowEndsTheSessionKeepingFinishedBlocks) {
  TempFolder temp;
  writeCrops(temp, "A", {"a"});
  writeCrops(temp, "B", {"b"});
  const auto session = judge(temp, {y, y, y, y, n}, scan(temp));
  EXPECT_FALSE(session->finished);
  EXPECT_EQ(readFile(session->resultsFolder + "A.csv"), "HARRIS,a\na,1,\nKLT,a\na,1,\nSIFT,a\na,1,\nSURF,a\na,1,\n");
  EXPECT_EQ(readFile(session->resultsFolder + "B.csv"), "HARRIS,b\nb,0,\n");
}

TEST(Evaluator, AnUnreadableFileIsJudgedLikeAnyOtherImage) {
  TempFolder temp;
  writeCrops(temp, "L", {"a"});
  temp.write("set/L/notes.txt", "not an image");
  const auto session = judge(temp, repeat({y, n, n, y}, 4), scan(temp));
  EXPECT_TRUE(session->finished);
  EXPECT_EQ(readFile(session->resultsFolder + "L.csv").rfind("HARRIS,a,notes\na,1,0,\nnotes,0,1,\n", 0), 0u);
}

TEST(Evaluator, AnEmptyDataSetPrintsNothing) {
  TempFolder temp;
  const auto session = judge(temp, {}, LandmarkMap{});
  EXPECT_TRUE(session->finished);
  EXPECT_EQ(session->console, "");
  EXPECT_TRUE(session->display.calls.empty());
}

namespace {

// A session with a journal, as the program runs it: fresh, or resuming the
// journal of an earlier one in the same results folder.
std::unique_ptr<Session> judgeWithJournal(const TempFolder& temp, std::vector<int> keys, bool resuming) {
  const LandmarkMap imageFiles = scan(temp);
  const std::string folder = temp.string() + "/set";
  const std::string results = temp.string() + "/results/run/";
  std::filesystem::create_directories(results);
  const std::string journalPath = results + SessionJournal::fileName;

  SessionResume resume;
  std::string error;
  std::unique_ptr<SessionJournal> journal;
  if (resuming) {
    resume = prepareResume(results, imageFiles, folder);
    EXPECT_TRUE(writeMissingBlocks(resume));
    journal = SessionJournal::reopen(journalPath, resume.journal.wholeLinesLength, error);
  } else {
    journal = SessionJournal::create(journalPath, listingOf(imageFiles, folder), error);
  }
  EXPECT_TRUE(journal) << error;

  auto session = std::make_unique<Session>();
  session->display = RecordingDisplay(std::move(keys));
  SessionSettings settings;
  settings.journal = journal.get();
  settings.resumePlan = resuming ? &resume.plan : nullptr;
  Evaluator tester(session->display, ResultsRecorder(ResultsRecorder::ExistingFolder{results}), settings);
  testing::internal::CaptureStdout();
  session->finished = tester.run(imageFiles, listingOf(imageFiles, folder));
  session->console = testing::internal::GetCapturedStdout();
  session->resultsFolder = results;
  return session;
}

}  // namespace

TEST(Evaluator, AResumedSessionEndsWithTheFilesOfAnUninterruptedOne) {
  const std::vector<int> answers = {y, n, n, y,  // A HARRIS
                                    y, u, n, y, n, n,  // A KLT, with an undo
                                    y, y, y, y, n, n, n, n,  // A SIFT and SURF
                                    y, n, y, n};  // B, one image
  TempFolder whole;
  writeCrops(whole, "A", {"a", "b"});
  writeCrops(whole, "B", {"b"});
  const auto uninterrupted = judgeWithJournal(whole, answers, false);
  ASSERT_TRUE(uninterrupted->finished);
  ASSERT_EQ(uninterrupted->display.keysPlayed(), answers.size());
  const std::string expectedA = readFile(uninterrupted->resultsFolder + "A.csv");
  const std::string expectedB = readFile(uninterrupted->resultsFolder + "B.csv");

  // Interrupted inside a row, right after an undo, between systems, between
  // landmarks: closed after `stop` keys, then resumed with the rest.
  for (std::size_t stop : {5u, 6u, 4u, 18u}) {
    TempFolder temp;
    writeCrops(temp, "A", {"a", "b"});
    writeCrops(temp, "B", {"b"});
    const auto first = judgeWithJournal(temp, std::vector<int>(answers.begin(), answers.begin() + stop), false);
    ASSERT_FALSE(first->finished);
    const auto rest = judgeWithJournal(temp, std::vector<int>(answers.begin() + stop, answers.end()), true);
    EXPECT_TRUE(rest->finished) << "stopped after " << stop;
    EXPECT_EQ(rest->display.keysPlayed(), answers.size() - stop) << "stopped after " << stop;
    EXPECT_EQ(readFile(rest->resultsFolder + "A.csv"), expectedA) << "stopped after " << stop;
    EXPECT_EQ(readFile(rest->resultsFolder + "B.csv"), expectedB) << "stopped after " << stop;
  }
}

TEST(Evaluator, AResumedSessionShowsTheFirstPairNotYetJudgedAndCanTakeBackTheLastAnswer) {
  TempFolder temp;
  writeCrops(temp, "A", {"a", "b"});
  judgeWithJournal(temp, {y, n, n, y, y}, false);  // HARRIS, then KLT (a, a)
  // Resumed at KLT (a, b): u takes back (a, a), which is shown again.
  const auto rest = judgeWithJournal(temp, {u, n, y, y, y}, true);
  const std::vector<std::string> lines = loopLines(rest->console);
  const std::vector<std::string> opening = {
      "Landmark : A",
      "===============================================",
      "Feature System: KLT",
      "Computing matches for A[a] and A[b]",
      "Done computing matches",
      "Computing matches for A[a] and A[a]",
      "Done computing matches",
      ">> Recording a mismatch",
      "Completed 1/4 (25%) comparisons for this system",
  };
  ASSERT_GE(lines.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + opening.size()), opening);
  EXPECT_EQ(readFile(rest->resultsFolder + "A.csv"), "HARRIS,a,b\na,1,0,\nb,0,1,\nKLT,a,b\na,0,1,\nb,1,1,\n");
}

std::vector<RecordingDisplay::Call> withoutBusyState(std::vector<RecordingDisplay::Call> calls) {
  calls.erase(std::remove(calls.begin(), calls.end(), RecordingDisplay::Call::showNow), calls.end());
  return calls;
}

TEST(Evaluator, PairsComputedAheadOrWhenReachedShowTheSameAndPrintTheSame) {
  TempFolder temp;
  writeCrops(temp, "A", {"a", "b", "c"});
  writeCrops(temp, "B", {"x"});
  temp.write("set/A/notes.txt", "not an image");
  // Every view at one pair, an undo, and answers through both landmarks.
  std::vector<int> keys = {y, 'm', 'k', 'f', 'c', 'd', 'm', n, u, y};
  const std::vector<int> rest = repeat({n, y}, 40);
  keys.insert(keys.end(), rest.begin(), rest.end());

  // Each run's file is read before the next, which writes to the same folder.
  const auto onDemand = judge(temp, keys, scan(temp), {false, std::chrono::milliseconds(0)});
  const std::string expectedFile = readFile(onDemand->resultsFolder + "A.csv");
  std::filesystem::remove_all(temp.path() / "results");
  const auto ahead = judge(temp, keys, scan(temp), {true, std::chrono::milliseconds(15)});
  const std::string aheadFile = readFile(ahead->resultsFolder + "A.csv");
  std::filesystem::remove_all(temp.path() / "results");
  const auto again = judge(temp, keys, scan(temp), {true, std::chrono::milliseconds(0)});

  ASSERT_TRUE(onDemand->finished);
  EXPECT_EQ(aheadFile, expectedFile);
  EXPECT_EQ(readFile(again->resultsFolder + "A.csv"), expectedFile);
  for (const Session* other : {ahead.get(), again.get()}) {
    EXPECT_EQ(other->console, onDemand->console);
    EXPECT_EQ(other->errors, onDemand->errors);
    // A pair computed ahead goes on screen without the busy state first.
    EXPECT_EQ(withoutBusyState(other->display.calls), withoutBusyState(onDemand->display.calls));
    ASSERT_EQ(other->display.pictures.size(), onDemand->display.pictures.size());
    for (std::size_t i = 0; i < onDemand->display.pictures.size(); ++i) {
      EXPECT_EQ(cv::norm(other->display.pictures[i], onDemand->display.pictures[i], cv::NORM_INF), 0) << i;
    }
  }
  EXPECT_NE(onDemand->errors, "");  // the unreadable file's warning
}
