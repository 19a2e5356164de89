// The evidence of a whole session: one row per answered visit, appended
// after the journal's line, an undo marking the row it takes back, and the
// ground-truth columns filled from the landmark's homographies.

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "evaluation/evaluator.h"
#include "evidence/evidence_csv.h"
#include "support/temp_folder.h"
#include "views/recording_display.h"

namespace {

constexpr int y = 'y', n = 'n', u = 'u', e = 'e', r = 'r';

// Two crops of a photograph, b 12 pixels to the right of a: a point (x, y)
// of a is (x - 12, y) in b.
const int shift = 12;
const cv::Matx33d aToB(1, 0, -shift, 0, 1, 0, 0, 0, 1);

void writeCrops(const TempFolder& temp) {
  const cv::Mat photo = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  std::filesystem::create_directories(temp.path() / "set" / "bridge");
  for (int i = 0; i < 2; ++i) {
    const std::string name = i == 0 ? "a" : "b";
    cv::imwrite(temp.file("set/bridge/" + name + ".png"), photo(cv::Rect(40 + shift * i, 60, 200, 150)));
  }
}

struct Row {
  std::string system, rowImage, columnImage;
  int filtered = 0;
  std::string homographyInliers, correct1, correct5, cornerError;
  std::string answer, takenBack;
};

std::vector<Row> rowsOf(const std::string& path) {
  const CsvText csv = readCsv(readFile(path));
  EXPECT_FALSE(csv.lastRecordUnended);
  EXPECT_FALSE(csv.fault);
  EXPECT_EQ(csv.records.at(0).fields, evidenceHeader());
  std::vector<Row> rows;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const CsvRow& r = csv.records[i].fields;
    rows.push_back({r[1], r[2], r[3], std::stoi(r[7]), r[9], r[11], r[13], r[14], r[17], r[18]});
  }
  return rows;
}

struct SessionRun {
  std::string resultsFolder;
  bool finished = false;
};

// The session of the data set in temp, answered by display's keys.
SessionRun judge(const TempFolder& temp, RecordingDisplay& display, const GroundTruth* truth) {
  LandmarkMap imageFiles;
  FileFinder().findImageFiles(imageFiles, temp.string() + "/set");
  ResultsRecorder recorder(temp.string() + "/results/");
  std::string error;
  const auto evidence = EvidenceLog::create(recorder.resultsFolder + EvidenceLog::fileName, error);
  EXPECT_TRUE(evidence) << error;
  SessionRun run{recorder.resultsFolder};
  SessionSettings settings;
  settings.evidence = evidence.get();
  settings.groundTruth = truth;
  Evaluator tester(display, std::move(recorder), settings);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run.finished = tester.run(imageFiles, listingOf(imageFiles, temp.string() + "/set"));
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return run;
}

TEST(SessionEvidence, EveryAnsweredVisitHasARowAndAnUndoMarksTheOneItTakesBack) {
  TempFolder temp;
  writeCrops(temp);
  // HARRIS: (a, a) y, then at (a, b) the undo takes it back, (a, a) n,
  // (a, b) y, (b, a) n, (b, b) y; KLT (a, a) y, and the window is closed.
  RecordingDisplay display({y, u, n, y, n, y, y});
  const SessionRun run = judge(temp, display, nullptr);
  EXPECT_FALSE(run.finished);

  const std::vector<Row> rows = rowsOf(run.resultsFolder + EvidenceLog::fileName);
  struct Expected {
    const char* system;
    const char* row;
    const char* column;
    const char* answer;
    const char* takenBack;
  };
  const Expected expected[] = {{"HARRIS", "a", "a", "1", "1"}, {"HARRIS", "a", "a", "0", "0"},
                               {"HARRIS", "a", "b", "1", "0"}, {"HARRIS", "b", "a", "0", "0"},
                               {"HARRIS", "b", "b", "1", "0"}, {"KLT", "a", "a", "1", "0"}};
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].system, expected[i].system) << i;
    EXPECT_EQ(rows[i].rowImage, expected[i].row) << i;
    EXPECT_EQ(rows[i].columnImage, expected[i].column) << i;
    EXPECT_EQ(rows[i].answer, expected[i].answer) << i;
    EXPECT_EQ(rows[i].takenBack, expected[i].takenBack) << i;
    EXPECT_GT(rows[i].filtered, 0) << i;
    EXPECT_EQ(rows[i].correct1, "") << "no ground truth given";
  }
  // The pair seen again after the undo has the same evidence.
  EXPECT_EQ(rows[0].filtered, rows[1].filtered);
  EXPECT_EQ(rows[0].homographyInliers, rows[1].homographyInliers);
}

TEST(SessionEvidence, GroundTruthColumnsFollowTheLandmarksHomographies) {
  TempFolder temp;
  writeCrops(temp);
  GroundTruth truth;
  truth["bridge"].add("a", "b", aToB);
  RecordingDisplay display({y, y, y, y, y, y, y, y});
  const SessionRun run = judge(temp, display, &truth);

  const std::vector<Row> rows = rowsOf(run.resultsFolder + EvidenceLog::fileName);
  ASSERT_EQ(rows.size(), 8u);  // HARRIS and KLT
  for (const Row& row : rows) {
    const std::string pair = row.system + " " + row.rowImage + " " + row.columnImage;
    ASSERT_NE(row.correct5, "") << pair;
    if (row.rowImage == row.columnImage) {
      EXPECT_EQ(std::stoi(row.correct1), row.filtered) << pair;
      EXPECT_EQ(row.cornerError, "0.000") << pair;
    } else {
      // Corners of a shifted crop: nearly every filtered match is right.
      EXPECT_GE(std::stoi(row.correct1), row.filtered * 8 / 10) << pair;
      ASSERT_NE(row.cornerError, "") << pair;
      EXPECT_LT(std::stod(row.cornerError), 1.0) << pair;
    }
  }
}

// Whether status, the status line of some pair, is that of pair k of 4.
bool ofPair(const std::string& status, int k) {
  return status.find("pair " + std::to_string(k) + "/4") != std::string::npos;
}

bool showsEvidence(const std::string& status) {
  return status.find("evidence: ") != std::string::npos;
}

TEST(SessionEvidence, ThePanelIsHiddenUntilAskedForAndStaysUntilAskedAgain) {
  TempFolder temp;
  writeCrops(temp);
  // Pair 1 judged blind; on pair 2 the panel is asked for; pair 3 opens
  // with it and hides it; pair 4 opens blind.
  RecordingDisplay display({y, e, y, e, y, y});
  judge(temp, display, nullptr);
  const std::vector<std::string>& statuses = display.statuses;
  ASSERT_FALSE(statuses.empty());
  for (const std::string& status : statuses) {
    if (ofPair(status, 1) || ofPair(status, 4)) {
      EXPECT_FALSE(showsEvidence(status)) << status;
    }
  }
  std::vector<std::string> second, third;
  for (const std::string& status : statuses) {
    if (ofPair(status, 2)) second.push_back(status);
    if (ofPair(status, 3)) third.push_back(status);
  }
  ASSERT_GE(second.size(), 2u);
  ASSERT_GE(third.size(), 2u);
  EXPECT_FALSE(showsEvidence(second.front()));
  EXPECT_TRUE(showsEvidence(second.back())) << second.back();
  EXPECT_TRUE(showsEvidence(third.front())) << third.front();
  EXPECT_FALSE(showsEvidence(third.back())) << third.back();
  // After the last action, the place and the view, where the window's
  // status lines have room for it.
  EXPECT_NE(second.back().find(" | evidence: H inliers "), std::string::npos) << second.back();
}

TEST(SessionEvidence, TheRansacViewDrawsTheFilteredMatchesInTheTwoColours) {
  TempFolder temp;
  writeCrops(temp);
  // A self-pair: every filtered match is an inlier of the identity.
  RecordingDisplay display({r});
  judge(temp, display, nullptr);
  ASSERT_EQ(display.pictures.size(), 2u);  // 'd', then 'r'
  const cv::Mat& picture = display.pictures.back();
  ASSERT_EQ(picture.type(), CV_8UC3);
  const cv::Vec3b blue(178, 114, 0), orange(0, 159, 230);
  int blues = 0, oranges = 0;
  for (auto pixel = picture.begin<cv::Vec3b>(); pixel != picture.end<cv::Vec3b>(); ++pixel) {
    blues += *pixel == blue;
    oranges += *pixel == orange;
  }
  EXPECT_GT(blues, 100);
  EXPECT_EQ(oranges, 0);
  EXPECT_NE(display.statuses.back().find("r: RANSAC inliers blue, outliers orange"), std::string::npos)
      << display.statuses.back();
}

}  // namespace
