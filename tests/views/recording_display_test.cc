/*
 * Plays key scripts through the scripted display and reads its public records back afterwards.
 * Waits and discards advance one shared position in the script, so the order of the calls in a
 * test decides which keys are handed out and which are dropped.
 */
#include "views/recording_display.h"

#include <gtest/gtest.h>

using Call = RecordingDisplay::Call;

TEST(RecordingDisplay, PlaysTheScriptThenReportsTheWindowClosed) {
  RecordingDisplay display({'c', 'y'});

  EXPECT_EQ(display.waitForKey(), 'c');
  // 'y' carries no typed-ahead mark, so the discard is logged and counted but leaves it for the
  // next wait.
  display.discardPendingKeys(std::chrono::milliseconds(0), PictureDisplay::noKey);
  EXPECT_EQ(display.waitForKey(), 'y');
  EXPECT_EQ(display.waitForKey(), PictureDisplay::windowClosed);
  EXPECT_EQ(display.waitForKey(), PictureDisplay::windowClosed);

  // Two for four waits, because a wait past the end of the script does not move the position.
  EXPECT_EQ(display.keysPlayed(), 2u);
  EXPECT_EQ(display.discardCount, 1);
  EXPECT_EQ(display.calls, (std::vector<Call>{Call::waitForKey, Call::discardPendingKeys, Call::waitForKey,
                                              Call::waitForKey, Call::waitForKey}));
}

TEST(RecordingDisplay, KeepsWhatWasShownWhenTheCallerDrawsOn) {
  RecordingDisplay display;
  cv::Mat picture(2, 3, CV_8UC1, cv::Scalar(10));

  display.show(picture, 0, 1);
  // setTo writes into the same pixel buffer, so a stored header without a copy would read 200 in
  // both entries.
  picture.setTo(200);
  display.show(picture, 0, 1);

  ASSERT_EQ(display.pictures.size(), 2u);
  EXPECT_EQ(display.pictures[0].at<uchar>(1, 2), 10);
  EXPECT_EQ(display.pictures[1].at<uchar>(1, 2), 200);
}

TEST(RecordingDisplay, DiscardDropsTheTypedAheadKeysThatArePendingOnly) {
  RecordingDisplay display({'y', RecordingDisplay::typedAhead('n'), RecordingDisplay::typedAhead('u'), 'c',
                            RecordingDisplay::typedAhead('n')});

  display.discardPendingKeys(std::chrono::milliseconds(0), PictureDisplay::noKey);  // 'y' was not pressed yet: nothing to drop
  EXPECT_EQ(display.waitForKey(), 'y');
  // Takes 'n' and 'u' and stops at the unmarked 'c', which shields the last 'n'.
  display.discardPendingKeys(std::chrono::milliseconds(0), PictureDisplay::noKey);
  EXPECT_EQ(display.waitForKey(), 'c');
  EXPECT_EQ(display.waitForKey(), 'n');  // typed ahead, but no discard came first

  EXPECT_EQ(display.discardedKeys, (std::vector<int>{'n', 'u'}));
  EXPECT_EQ(display.waitForKey(), PictureDisplay::windowClosed);
}

TEST(RecordingDisplay, DiscardKeepsTheActingKeyAndDropsTheOthers) {
  RecordingDisplay display({RecordingDisplay::typedAhead('y'), RecordingDisplay::typedAhead('u'),
                            RecordingDisplay::typedAhead('y'), 'n'});

  // Passes 'y', keeps 'u', passes the second 'y' and stops at the unmarked 'n'.
  EXPECT_EQ(display.discardPendingKeys(std::chrono::milliseconds(0), 'u'), 'u');
  EXPECT_EQ(display.discardedKeys, (std::vector<int>{'y', 'y'}));
  EXPECT_EQ(display.waitForKey(), 'n');
  EXPECT_EQ(display.discardPendingKeys(std::chrono::milliseconds(0), 'u'), PictureDisplay::noKey);
}
