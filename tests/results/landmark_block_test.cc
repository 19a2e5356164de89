#include "results/landmark_block.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> names = {"a", "b"};

// The block after the answers restored from a journal and then the script:
// '1' and '0' answer, 'u' takes the latest answer back.
std::string blockText(const std::vector<bool>& earlier, const std::string& script) {
  LandmarkBlock block("KLT", names, earlier);
  for (const char step : script) {
    if (step == 'u') {
      block.undo();
    } else {
      block.record(step == '1');
    }
  }
  return block.text();
}

}  // namespace

TEST(LandmarkBlock, HoldsTheBlockOfTheAnswersSoFar) {
  const std::string complete = "KLT,a,b\na,1,0,\nb,0,1,\n";
  EXPECT_EQ(blockText({}, ""), "KLT,a,b\na,");
  EXPECT_EQ(blockText({}, "1001"), complete);
  EXPECT_EQ(blockText({true, false, false, true}, ""), complete);
  // Restored in mid-row or at a row start, then carried on.
  EXPECT_EQ(blockText({true}, "001"), complete);
  EXPECT_EQ(blockText({true, false}, "01"), complete);
  EXPECT_EQ(blockText({true, false}, ""), "KLT,a,b\na,1,0,\nb,");
  // An undo in the row, and one of an answer restored from the journal.
  EXPECT_EQ(blockText({}, "0u1001"), complete);
  EXPECT_EQ(blockText({true, false, false}, "u01"), complete);
}

TEST(LandmarkBlock, UndoAfterTheFirstAnswerOfARowLeavesTheRowName) {
  EXPECT_EQ(blockText({true, false}, "1u"), "KLT,a,b\na,1,0,\nb,");
}

TEST(LandmarkBlock, UndoWithNoAnswerChangesNothing) {
  EXPECT_EQ(blockText({}, "u"), "KLT,a,b\na,");
  EXPECT_EQ(blockText({}, "1uu0"), "KLT,a,b\na,0,");
}

TEST(LandmarkBlock, IsCompleteOnceEveryPairIsAnswered) {
  LandmarkBlock block("SIFT", {"a"});
  EXPECT_EQ(block.text(), "SIFT,a\na,");
  EXPECT_FALSE(block.complete());
  block.record(true);
  EXPECT_TRUE(block.complete());
  EXPECT_EQ(block.text(), "SIFT,a\na,1,\n");
  block.undo();
  EXPECT_FALSE(block.complete());
}
