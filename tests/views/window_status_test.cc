#include "views/window_status.h"

#include <gtest/gtest.h>

namespace {

const PairPlace bridgePair{"bridge", 1, 2, "HARRIS", "a", "b", 2, 4};

TEST(WindowTitle, StartsWithTheWindowNameAndNamesThePlace) {
  EXPECT_EQ(windowTitle(bridgePair), "Correspond: bridge, HARRIS, a x b, pair 2/4, landmark 1/2");
  EXPECT_EQ(windowTitle(PairPlace{}), "Correspond");
}

TEST(StatusLine, AddsViewMarksLastActionAndExtraText) {
  WindowStatus status;
  status.place = bridgePair;
  status.view = "d: filtered matches";
  status.greyLevel = 125;
  EXPECT_EQ(statusLine(status),
            "bridge | HARRIS | a x b | pair 2/4 | landmark 1/2 | view d: filtered matches | marks grey 125 | h: help");

  status.colourMarks = true;
  status.lastAction = recordedAction(true, "a", "a");
  status.extra = "evidence: 12 inliers";
  EXPECT_EQ(statusLine(status),
            "evidence: 12 inliers | bridge | HARRIS | a x b | pair 2/4 | landmark 1/2 | view d: filtered matches | "
            "marks grey 125, colour mode: in f blue passes the filter, orange is rejected | recorded match for a -> a "
            "| h: help");
}

TEST(StatusLine, NamesTheLastActions) {
  EXPECT_EQ(recordedAction(true, "a", "b"), "recorded match for a -> b");
  EXPECT_EQ(recordedAction(false, "b", "a"), "recorded mismatch for b -> a");
  EXPECT_EQ(undoneAction("a", "b"), "undone: a -> b");
  EXPECT_STREQ(nothingToUndoAction, "nothing to undo");
}

}  // namespace
