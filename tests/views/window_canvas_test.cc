/*
 * Renders the window's canvas without a window and checks where texts land, which part of the
 * picture is seen and how pictures are fitted to the room. A recording lettering with fixed letter
 * sizes stands in for real text drawing, so layout can be computed by hand. Texts are checked
 * through its records, the picture through the rendered pixels. Settings go into the canvas first,
 * and render then turns them into an image.
 */
#include "views/window_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Letters 7 pixels wide on lines 10 high; it remembers what it wrote where.
class RecordingLettering : public Lettering {
 public:
  struct Written {
    std::string text;
    cv::Point origin;
  };

  int widthOf(const std::string& text) const override { return 7 * static_cast<int>(text.size()); }
  int lineHeight() const override { return 10; }
  void write(cv::Mat&, const std::string& text, cv::Point origin, const cv::Scalar&) const override {
    written.push_back({text, origin});
  }

  // Gives the first text that matches whole, or null. The pointer leads into the vector, so a
  // later write may leave it dangling: look texts up after rendering.
  const Written* find(const std::string& text) const {
    for (const Written& w : written) {
      if (w.text == text) return &w;
    }
    return nullptr;
  }

  // Mutable because write is const in the interface it overrides.
  mutable std::vector<Written> written;
};

// About 190 characters, so over 1,300 pixels at 7 each, which cannot fit on one line of a canvas
// 300 wide.
const std::string longStatus =
    "recorded match for a -> b | bridge 1/2 | HARRIS 1/4 | a x b | pair 2/4 | 3% of the session | "
    "view d: filtered matches | marks grey 255 | evidence: H inliers 322/324 (99%), F 324, 3 px | h: help";

TEST(WindowCanvas, TheStatusLineWrapsWithinTheCanvasAndStartsWithTheLastAction) {
  WindowCanvas canvas;
  canvas.setPicture(cv::Mat(30, 80, CV_8UC1, cv::Scalar(100)), 40);
  canvas.setStatus(longStatus);
  RecordingLettering lettering;

  const cv::Mat shown = canvas.render({300, 200}, lettering, 1);  // as narrow as a canvas gets

  // Without this, the loop below would pass when nothing was written.
  ASSERT_GE(lettering.written.size(), 3u) << shown.size();
  // The first line written below the picture leads with the last action.
  int statusLines = 0;
  // The origin is taken as the top left corner of the text, so adding width and line height gives
  // its far corner.
  for (const RecordingLettering::Written& w : lettering.written) {
    EXPECT_LE(w.origin.x + lettering.widthOf(w.text), shown.cols) << w.text;
    EXPECT_LE(w.origin.y + lettering.lineHeight(), shown.rows) << w.text;
    // rfind from position 0 is a prefix test. A count of zero would mean that the action was split
    // or does not lead its line.
    if (w.text.rfind("recorded match for a -> b", 0) == 0) ++statusLines;
  }
  EXPECT_EQ(statusLines, 1);
}

TEST(WindowCanvas, NamesEachImageInTheCornerOfItsHalf) {
  WindowCanvas canvas;
  canvas.setPicture(cv::Mat(300, 800, CV_8UC1, cv::Scalar(100)), 400);
  canvas.setImageNames("a", "b");
  RecordingLettering lettering;

  canvas.render({800, 300}, lettering, 1);

  // The room has the picture's size, so the seam stays at column 400 and divides the two names.
  const RecordingLettering::Written* row = lettering.find("row: a");
  const RecordingLettering::Written* column = lettering.find("column: b");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(column, nullptr);
  EXPECT_LT(row->origin.x, 400);
  EXPECT_GE(column->origin.x, 400);
  EXPECT_LT(column->origin.y, 50);
}

TEST(WindowCanvas, AnOverlayTallerThanASmallPictureGrowsTheCanvasInsteadOfBeingCut) {
  WindowCanvas canvas;
  canvas.setPicture(cv::Mat(112, 324, CV_8UC1, cv::Scalar(100)), 162);
  std::string help;
  // 40 lines of 10 pixels need 400 rows, against 112 in the picture. The text after the tab is
  // written on its own, which is why the search below leaves out "key".
  for (int line = 0; line < 40; ++line) help += "key\tsomething it does, line " + std::to_string(line) + "\n";
  canvas.setOverlay(help);
  RecordingLettering lettering;

  const cv::Mat shown = canvas.render({324, 112}, lettering, 1);

  // The lowest line is the first that a canvas too short would cut.
  const RecordingLettering::Written* last = lettering.find("something it does, line 39");
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->origin.y + lettering.lineHeight(), shown.rows);
  EXPECT_LE(last->origin.x + lettering.widthOf(last->text), shown.cols);
}

struct FitCase {
  cv::Size picture;
  cv::Size room;
  double scale;
};

class FittedScale : public testing::TestWithParam<FitCase> {};

TEST_P(FittedScale, ShrinksLargePicturesAndEnlargesSmallOnesByAWholeFactor) {
  EXPECT_DOUBLE_EQ(fittedScale(GetParam().picture, GetParam().room), GetParam().scale);
}

// The enlargements agree with three quarters of the tighter ratio, rounded down but not below 1:
// 3840 / 760 is 5.05, three quarters of it 3.79, so 3. Shrinking uses the plain ratio, 1000 /
// 2000.
INSTANTIATE_TEST_SUITE_P(Sizes, FittedScale,
                         testing::Values(FitCase{{2000, 500}, {1000, 1000}, 0.5},  // too wide
                                         FitCase{{500, 2000}, {1000, 1000}, 0.5},  // too tall
                                         FitCase{{760, 254}, {3840, 2000}, 3},     // a small pair on 4K
                                         FitCase{{760, 254}, {1366, 700}, 1},      // the same on 1366
                                         FitCase{{10, 5}, {1000, 1000}, 75},       // two 5x5 images
                                         FitCase{{100, 100}, {0, 0}, 1}));         // no screen known

// A picture whose grey level is a quarter of its column.
cv::Mat columnRamp() {
  cv::Mat ramp(50, 600, CV_8UC1);
  // The largest value is 599 / 4 = 149, which fits in a byte, so a grey level tells its source
  // column to within four.
  for (int x = 0; x < ramp.cols; ++x) ramp.col(x).setTo(x / 4);
  return ramp;
}

// Reads the canvas's left edge at a row inside the ramp. The ramp is grey, so one channel is
// enough.
int firstShownColumnValue(WindowCanvas& canvas, cv::Size room) {
  RecordingLettering lettering;
  return canvas.render(room, lettering, 1).at<cv::Vec3b>(25, 0)[0];
}

TEST(WindowCanvas, ZoomsAboutTheCentrePansByAQuarterAndShowsAllAgain) {
  const cv::Size room(600, 300);  // the ramp fits at scale 1
  WindowCanvas canvas;
  canvas.setPicture(columnRamp(), 0);
  EXPECT_EQ(firstShownColumnValue(canvas, room), 0);

  // At zoom 2, half of the 600 columns are seen, centred on 300, so the view starts at 150.
  canvas.zoomIn();  // columns 150 to 449, twice as wide
  EXPECT_EQ(canvas.zoom(), 2);
  EXPECT_EQ(firstShownColumnValue(canvas, room), 150 / 4);
  canvas.pan(1, 0, room);  // a quarter of the 300 columns seen, to the right
  EXPECT_EQ(firstShownColumnValue(canvas, room), 225 / 4);
  // 225 + 75 is 300, the last start that still fills the view, so the pan after it must change
  // nothing.
  canvas.pan(1, 0, room);  // no further than the picture's edge: columns 300 to 599
  canvas.pan(1, 0, room);
  EXPECT_EQ(firstShownColumnValue(canvas, room), 300 / 4);

  canvas.showWholePicture();
  EXPECT_EQ(canvas.zoom(), 1);
  EXPECT_EQ(firstShownColumnValue(canvas, room), 0);
  canvas.zoomOut();
  EXPECT_EQ(canvas.zoom(), 1);
}

}  // namespace

TEST(WindowCanvas, ACanvasDrawnAgainShowsNothingOfTheOneBefore) {
  // Each picture after another, on one canvas and on a canvas of its own:
  // the canvas keeps its buffer from one picture to the next.
  struct Shown {
    cv::Mat picture;
    int seam;
    int zoomSteps;
    std::string overlay;
  };
  // Neighbours differ in size, channels, zoom or overlay, so that leftovers of the one before
  // would show.
  const Shown shown[] = {{columnRamp(), 300, 0, "keys"},
                         {cv::Mat(40, 90, CV_8UC1, cv::Scalar(200)), 45, 0, ""},
                         {columnRamp(), 300, 1, ""},
                         {cv::Mat(60, 500, CV_8UC3, cv::Scalar(10, 20, 30)), 250, 0, ""}};
  const cv::Size room(600, 300);
  RecordingLettering lettering;
  WindowCanvas reused;
  for (const Shown& s : shown) {
    WindowCanvas fresh;
    for (WindowCanvas* canvas : {&reused, &fresh}) {
      canvas->setPicture(s.picture, s.seam);
      canvas->setOverlay(s.overlay);
      canvas->setStatus("status");
      // Undoes the zoom that the reused canvas may still hold from the picture before.
      canvas->showWholePicture();
      for (int step = 0; step < s.zoomSteps; ++step) canvas->zoomIn();
    }
    const cv::Mat again = reused.render(room, lettering, 1).clone();
    const cv::Mat alone = fresh.render(room, lettering, 1);
    // Must stop the test on a mismatch, since norm needs matrices of equal size.
    ASSERT_EQ(again.size(), alone.size()) << s.picture.size();
    EXPECT_EQ(cv::norm(again, alone, cv::NORM_INF), 0) << s.picture.size();
  }
}
