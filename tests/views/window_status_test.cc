/*
 * Checks the words of the window title and the status line, both built from one status value. The
 * tests start from a shared pair and change single fields, so each expected text shows what a
 * field adds, or what being busy takes away.
 */
#include "views/window_status.h"

#include <gtest/gtest.h>

namespace {

// Pair 2 of 4 of SIFT's block of bridge; 37 of the session's 100 pairs are
// answered.
const PairPlace bridgePair{"bridge", 1, 2, "SIFT", 3, 4, "a", "b", 2, 4, 37, 100};

// Leaves last action, extra text, zoom, colour marks and busy at their defaults; the tests set
// those they need.
WindowStatus statusAt(const PairPlace& place) {
  WindowStatus status;
  status.place = place;
  status.view = "d: filtered matches";
  status.greyLevel = 125;
  return status;
}

TEST(WindowTitle, NamesLandmarkSystemPairAndTheSessionsShare) {
  EXPECT_EQ(windowTitle(statusAt(bridgePair)), "Correspond: bridge 1/2, SIFT 3/4, a x b, pair 2/4, 37% of the session");
  // A status without a place gives the bare name, with no empty parts after it.
  EXPECT_EQ(windowTitle(WindowStatus{}), "Correspond");
}

TEST(WindowTitle, SaysWhichPairIsBeingComputed) {
  WindowStatus status = statusAt(bridgePair);
  status.busy = true;
  EXPECT_EQ(windowTitle(status), "Correspond: computing SIFT a x b ...");
}

TEST(WindowTitle, TheSessionsShareIsRoundedDownSoThat100MeansDone) {
  PairPlace place = bridgePair;
  place.pairsBefore = 99;
  EXPECT_NE(windowTitle(statusAt(place)).find(", 99% of the session"), std::string::npos);
  // A session without pairs must read 0%, not divide by zero.
  place.sessionPairCount = 0;
  EXPECT_NE(windowTitle(statusAt(place)).find(", 0% of the session"), std::string::npos);
}

TEST(StatusLine, StartsWithTheLastActionThenThePlaceThenWhatIsShown) {
  WindowStatus status = statusAt(bridgePair);
  // Parts with nothing to say are left out together with their bars: here the action, the colour
  // mode, the extra text and the zoom.
  EXPECT_EQ(statusLine(status),
            "bridge 1/2 | SIFT 3/4 | a x b | pair 2/4 | 37% of the session | view d: filtered matches | "
            "marks grey 125 | h: help");

  // The action goes in front of the place, the other three between the marks and the help.
  status.colourMarks = true;
  status.lastAction = recordedAction(true, "a", "a");
  status.extra = "evidence: 12 inliers";
  status.zoom = 4;
  EXPECT_EQ(statusLine(status),
            "recorded match for a -> a | bridge 1/2 | SIFT 3/4 | a x b | pair 2/4 | 37% of the session | "
            "view d: filtered matches | marks grey 125 | colour mode: in f blue passes the filter, orange is rejected "
            "| evidence: 12 inliers | zoom x4, 0: whole picture | h: help");
}

TEST(StatusLine, WhileBusyAcknowledgesTheAnswerAndNamesThePairComputed) {
  WindowStatus status = statusAt(bridgePair);
  status.busy = true;
  status.lastAction = recordedAction(false, "a", "a");
  // Place, view and marks are still set in the status, but the busy line drops them.
  EXPECT_EQ(statusLine(status), "recorded mismatch for a -> a | computing SIFT a x b ...");
}

TEST(StatusLine, NamesTheLastActions) {
  EXPECT_EQ(recordedAction(true, "a", "b"), "recorded match for a -> b");
  EXPECT_EQ(recordedAction(false, "b", "a"), "recorded mismatch for b -> a");
  EXPECT_EQ(undoneAction("a", "b"), "undone: a -> b");
  // Compares the characters; EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(nothingToUndoAction, "nothing to undo");
}

}  // namespace
