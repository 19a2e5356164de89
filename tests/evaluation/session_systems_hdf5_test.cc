// Outside systems judged in a session: SIFT's own features exported to an
// HDF5 file judge exactly like SIFT, and a matches file's matches are the
// ones the 'f' view draws.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "dataset/file_finder.h"
#include "evaluation/evaluator.h"
#include "evaluation/session_systems.h"
#include "support/hdf5_fixture.h"
#include "support/temp_folder.h"
#include "views/correspondence_pictures.h"
#include "views/recording_display.h"
#include "views/window_keys.h"

namespace {

// An operator who, at every pair, presses the view keys given, the 'f'
// view last, and answers from what it shows: y when the sum of its pixels
// is even. Keeps every pair's first view and 'f' view.
class JudgingDisplay : public RecordingDisplay {
 public:
  // The 'f' key must come last in a longer list too, because the picture on show when the keys run
  // out is kept as the 'f' view.
  explicit JudgingDisplay(std::vector<int> views = {keys::allMatches}) : views(std::move(views)) {}

  // Each call is one key press, and the pictures shown since the last call tell what it led to.
  // With the keys 'm' and 'f' a pair takes three calls: the first keeps the first view and returns
  // 'm', the second returns 'f', and the third keeps the 'f' view and answers. The default list
  // takes two.
  int waitForKey() override {
    const cv::Mat& last = pictures.back();
    if (step == 0) firstViews.push_back(last);
    if (step < views.size()) return views[step++];
    // Back to 0 before answering, so that the next call takes its picture as the first view of the
    // next pair.
    step = 0;
    allMatchesViews.push_back(last);
    // Element 0 is the sum over the first channel. Pictures with equal pixels therefore get equal
    // answers, which lets blocks of answers be compared between systems.
    return static_cast<long long>(cv::sum(last)[0]) % 2 == 0 ? keys::match : keys::mismatch;
  }

  std::vector<cv::Mat> firstViews, allMatchesViews;

 private:
  std::vector<int> views;
  // Index of the next view key to press; when it equals the number of views, the answer is due.
  std::size_t step = 0;
};

struct DataSet {
  LandmarkMap imageFiles;
  std::string folder;
};

DataSet scan(const TempFolder& temp) {
  DataSet set;
  FileFinder finder;
  // The resolved folder is kept rather than the one passed in, because the images are searched
  // under it and their paths are later listed relative to it.
  set.folder = finder.resolveFolder(temp.file("set"));
  finder.findImageFiles(set.imageFiles, set.folder);
  return set;
}

// Runs a whole session of systems; returns the results folder.
std::string judge(const TempFolder& temp, const DataSet& set, const SessionSystems& systems,
                  JudgingDisplay& display) {
  // The systems judged come from the opened SessionSystems, so outside systems take part in the
  // session in the order the test asked for them.
  SessionSettings settings;
  settings.systems = systems.judged;
  Evaluator tester(display, ResultsRecorder(temp.string() + "/results/"), settings);
  // The run must go through to its end: the tests count the pictures kept for every pair.
  EXPECT_TRUE(tester.run(set.imageFiles, listingOf(set.imageFiles, set.folder)));
  return tester.recorder.resultsFolder;
}

// The landmark set/bridge of two 80 x 60 images of noise, a.png and b.png.
std::pair<cv::Mat, cv::Mat> writeNoiseBridge(const TempFolder& temp) {
  std::filesystem::create_directories(temp.path() / "set/bridge");
  cv::Mat a(60, 80, CV_8U), b(60, 80, CV_8U);
  cv::randu(a, 0, 256);
  cv::randu(b, 0, 256);
  // PNG is lossless, so the matrices returned hold the same pixels the session loads, and tests
  // can draw the expected pictures from them.
  cv::imwrite(temp.file("set/bridge/a.png"), a);
  cv::imwrite(temp.file("set/bridge/b.png"), b);
  return {a, b};
}

// A newline at the end of the text adds no empty entry, so the result counts exactly the lines
// written.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

TEST(OutsideSystemSession, SiftsExportedFeaturesJudgeExactlyAsSift) {
  TempFolder temp;
  const cv::Mat photo = cv::imread(MATCHJUDGE_FIXTURES "/aero1.jpg", cv::IMREAD_GRAYSCALE);
  std::filesystem::create_directories(temp.path() / "set/aero");
  for (int i = 0; i < 3; ++i) {
    // The three crops start at x = 40, 54 and 68 and are 170 wide, so neighbours share 156
    // columns. The images thus have much in common without being equal.
    cv::imwrite(temp.file("set/aero/" + std::string(1, char('a' + i)) + ".png"), photo(cv::Rect(40 + 14 * i, 50, 170, 130)));
  }
  const std::string exported = temp.file("sift.h5");
  // The shell sees each path in single quotes, so spaces in it do no harm. Both output streams go
  // to a file, whose text is shown if the command fails.
  const std::string command = "'" MATCHJUDGE_BINARY_DIR "/matchjudge-features' SIFT '" + temp.file("set") +
                              "' --h5 '" + exported + "' >'" + temp.file("out") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << temp.read("out");

  const DataSet set = scan(temp);
  const SessionSystems systems =
      openSessionSystems({"SIFT", "mysift"}, {{"mysift", exported, ""}}, sizedImagesOf(set.imageFiles, set.folder));
  JudgingDisplay display;
  const std::string results = judge(temp, set, systems, display);

  // Nine pairs of SIFT, then the same nine of mysift.
  ASSERT_EQ(display.allMatchesViews.size(), 18u);
  for (std::size_t pair = 0; pair < 9; ++pair) {
    // Three images make nine pairs per system, so the same pair of the second system lies nine
    // places further on. A maximum norm of 0 means that no pixel differs.
    EXPECT_EQ(cv::norm(display.firstViews[pair], display.firstViews[pair + 9], cv::NORM_INF), 0) << pair;
    EXPECT_EQ(cv::norm(display.allMatchesViews[pair], display.allMatchesViews[pair + 9], cv::NORM_INF), 0) << pair;
  }
  const std::vector<std::string> file = lines(readFile(results + "aero.csv"));
  // Two blocks of one header and three rows each make 8 lines, with the second header at index 4.
  ASSERT_EQ(file.size(), 8u);
  EXPECT_EQ(file[0], "SIFT,a,b,c");
  EXPECT_EQ(file[4], "mysift,a,b,c");
  for (std::size_t row = 1; row < 4; ++row) EXPECT_EQ(file[row], file[row + 4]);
  // The answers follow the pictures, so equal blocks could still be all y:
  // the pictures must have told some pairs apart.
  EXPECT_NE(file[1] + file[2] + file[3], "a,1,1,1,b,1,1,1,c,1,1,1,");
}

TEST(OutsideSystemSession, TheMatchesFilesMatchesAreThoseOfTheAllMatchesView) {
  TempFolder temp;
  const auto [a, b] = writeNoiseBridge(temp);
  // Coordinates lie flat as x, y, x, y: a has the four points (10, 10), (20, 40), (55, 12), (70,
  // 50), and b has three.
  const std::vector<float> pointsA = {10, 10, 20, 40, 55, 12, 70, 50};
  const std::vector<float> pointsB = {12, 11, 30, 30, 60, 20};
  const std::string features = temp.file("features.h5"), matches = temp.file("matches.h5");
  {
    // The block ends the life of the fixture, and with it its hold on the file, before
    // openSessionSystems reads it.
    Hdf5Fixture file(features);
    file.write<float>("bridge/a.png/keypoints", {4, 2}, pointsA, H5::PredType::IEEE_F32LE);
    file.write<float>("bridge/b.png/keypoints", {3, 2}, pointsB, H5::PredType::IEEE_F32LE);
  }
  {
    Hdf5Fixture file(matches);
    // Entry i is the index in the second image of the match of keypoint i of the first, or -1 for
    // none. Here a's 0 goes to b's 1, 1 to nothing, 2 to 2 and 3 to 0. The slash of an image's
    // path becomes a dash in the group name.
    file.write<int>("bridge-a.png/bridge-b.png/matches0", {4}, {1, -1, 2, 0}, H5::PredType::STD_I16LE);
    file.write<int>("bridge-a.png/bridge-a.png/matches0", {4}, {0, 1, 2, 3}, H5::PredType::STD_I16LE);
    // All entries are -1, so (b, b) is a pair that is present but has no match. That is different
    // from a pair missing from the file, which is refused.
    file.write<int>("bridge-b.png/bridge-b.png/matches0", {3}, {-1, -1, -1}, H5::PredType::STD_I16LE);
  }
  const DataSet set = scan(temp);
  const SessionSystems systems =
      openSessionSystems({"learned"}, {{"learned", features, matches}}, sizedImagesOf(set.imageFiles, set.folder));
  JudgingDisplay display;
  judge(temp, set, systems, display);

  // Point k takes the entries 2k and 2k + 1: point 1 of b is (30, 30).
  const auto point = [](const std::vector<float>& points, int k) { return cv::Point2f(points[2 * k], points[2 * k + 1]); };
  // One list per pair in the order of the walk. The inverted list for (b, a) runs by b's index: 0
  // to 3, 1 to 0, 2 to 2.
  const std::vector<std::vector<Match>> expected = {
      {{point(pointsA, 0), point(pointsA, 0)}, {point(pointsA, 1), point(pointsA, 1)},
       {point(pointsA, 2), point(pointsA, 2)}, {point(pointsA, 3), point(pointsA, 3)}},
      {{point(pointsA, 0), point(pointsB, 1)}, {point(pointsA, 2), point(pointsB, 2)},
       {point(pointsA, 3), point(pointsB, 0)}},
      // (b, a) is only in the file as (a, b): inverted.
      {{point(pointsB, 0), point(pointsA, 3)}, {point(pointsB, 1), point(pointsA, 0)},
       {point(pointsB, 2), point(pointsA, 2)}},
      {},
  };
  const std::vector<std::pair<cv::Mat, cv::Mat>> pairs = {{a, a}, {a, b}, {b, a}, {b, b}};
  ASSERT_EQ(display.allMatchesViews.size(), 4u);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const cv::Mat drawn = allMatchesPicture(pairs[i].first, pairs[i].second, expected[i], 255);
    EXPECT_EQ(cv::norm(display.allMatchesViews[i], drawn, cv::NORM_INF), 0) << "pair " << i;
  }
  // Drawn from no match, the picture would differ.
  EXPECT_GT(cv::norm(display.allMatchesViews[1], allMatchesPicture(a, b, {}, 255), cv::NORM_INF), 0);
}

// Binary descriptors are matched by Hamming distance with the ratio test,
// and the 'm' view finds their nearest neighbours too.
TEST(OutsideSystemSession, Uint8DescriptorsAreMatchedByHammingDistance) {
  TempFolder temp;
  const auto [a, b] = writeNoiseBridge(temp);
  // 40 keypoints each with 32-byte descriptors; b's first 20 are a's, one
  // bit off, the rest random.
  constexpr int count = 40, bytes = 32;
  cv::Mat rowsA(count, bytes, CV_8U), rowsB(count, bytes, CV_8U);
  // The fixed seed gives the same descriptors on each run, so which pairs pass the ratio test does
  // not vary.
  cv::RNG random(8);
  random.fill(rowsA, cv::RNG::UNIFORM, 0, 256);
  random.fill(rowsB, cv::RNG::UNIFORM, 0, 256);
  for (int i = 0; i < count / 2; ++i) {
    rowsA.row(i).copyTo(rowsB.row(i));
    // Flipping one bit of byte 3 puts each copy at Hamming distance 1 from its original. Unrelated
    // random rows of 32 bytes differ in about 128 of 256 bits, so the nearest neighbour is far
    // ahead of the second.
    rowsB.at<unsigned char>(i, 3) ^= 0x04;
  }
  std::vector<float> pointsA, pointsB;
  for (int i = 0; i < count; ++i) {
    // For i = 39 the x values are 78 and 79, so all points stay inside the images, which are 80
    // wide.
    pointsA.insert(pointsA.end(), {static_cast<float>(i * 2), 10.f + i % 7});
    pointsB.insert(pointsB.end(), {static_cast<float>(i * 2 + 1), 30.f + i % 5});
  }
  // The matrices have one descriptor per row, but the file is written with one per column. Reading
  // the transposed matrix row by row gives byte 0 of all 40 keypoints first, then byte 1, and so
  // on, as the shape {bytes, count} needs.
  const auto byColumn = [](const cv::Mat& rows) {
    const cv::Mat columns = rows.t();
    return std::vector<unsigned char>(columns.begin<unsigned char>(), columns.end<unsigned char>());
  };
  const std::string features = temp.file("features.h5");
  {
    Hdf5Fixture file(features);
    file.write<float>("bridge/a.png/keypoints", {count, 2}, pointsA, H5::PredType::IEEE_F32LE);
    file.write<unsigned char>("bridge/a.png/descriptors", {bytes, count}, byColumn(rowsA), H5::PredType::STD_U8LE);
    file.write<float>("bridge/b.png/keypoints", {count, 2}, pointsB, H5::PredType::IEEE_F32LE);
    file.write<unsigned char>("bridge/b.png/descriptors", {bytes, count}, byColumn(rowsB), H5::PredType::STD_U8LE);
  }
  const DataSet set = scan(temp);
  const SessionSystems systems =
      openSessionSystems({"orb"}, {{"orb", features, ""}}, sizedImagesOf(set.imageFiles, set.folder));
  // The 80 keypoints are the 40 of each image added up.
  EXPECT_EQ(describeExternalSystem(*systems.opened.front()),
            "Outside system orb: 80 keypoints of 2 images from " + features +
                ", 32-byte descriptors matched by Hamming distance");
  // The 'm' view is opened only so that its neighbour search runs on binary descriptors; its
  // picture is not compared. The 'f' key stays last, as the display needs.
  JudgingDisplay display({keys::flann, keys::allMatches});
  judge(temp, set, systems, display);

  // (a, b): the twenty near copies, and no random row, pass the ratio test.
  std::vector<Match> expected;
  // Row i of b was copied from row i of a for the first 20, so keypoint i pairs with keypoint i.
  for (int i = 0; i < count / 2; ++i) {
    expected.emplace_back(cv::Point2f(pointsA[2 * i], pointsA[2 * i + 1]), cv::Point2f(pointsB[2 * i], pointsB[2 * i + 1]));
  }
  ASSERT_EQ(display.allMatchesViews.size(), 4u);
  // Index 1 is the pair (a, b), the second of the walk.
  EXPECT_EQ(cv::norm(display.allMatchesViews[1], allMatchesPicture(a, b, expected, 255), cv::NORM_INF), 0);
}

TEST(OutsideSystemSession, APairInNeitherOrderIsRefusedBeforeAnything) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() / "set/bridge");
  cv::imwrite(temp.file("set/bridge/a.png"), cv::Mat(20, 20, CV_8U, cv::Scalar(9)));
  cv::imwrite(temp.file("set/bridge/b.png"), cv::Mat(20, 20, CV_8U, cv::Scalar(9)));
  const std::string features = temp.file("features.h5"), matches = temp.file("matches.h5");
  {
    Hdf5Fixture file(features);
    file.write<float>("bridge/a.png/keypoints", {1, 2}, {3, 3}, H5::PredType::IEEE_F32LE);
    file.write<float>("bridge/b.png/keypoints", {1, 2}, {4, 4}, H5::PredType::IEEE_F32LE);
  }
  {
    // Each image is matched only with itself here, so (a, b) is found in neither order. The
    // indices are stored with 32 bits, where the other matches file uses 16.
    Hdf5Fixture file(matches);
    file.write<int>("bridge-a.png/bridge-a.png/matches0", {1}, {0}, H5::PredType::STD_I32LE);
    file.write<int>("bridge-b.png/bridge-b.png/matches0", {1}, {0}, H5::PredType::STD_I32LE);
  }
  const DataSet set = scan(temp);
  try {
    // The refusal must come from opening the systems, before an Evaluator exists or a results
    // folder is made.
    openSessionSystems({"learned"}, {{"learned", features, matches}}, sizedImagesOf(set.imageFiles, set.folder));
    ADD_FAILURE() << "accepted";
  } catch (const ExternalInputError& error) {
    // The whole message is compared: it has to name the file, the pair and both group names that
    // were looked for.
    EXPECT_EQ(std::string(error.what()), matches + ": no matches of the pair bridge/a.png and bridge/b.png (neither "
                                                   "a group bridge-a.png/bridge-b.png nor bridge-b.png/bridge-a.png)");
  }
}

}  // namespace
