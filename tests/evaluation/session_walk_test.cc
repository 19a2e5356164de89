#include "evaluation/session_walk.h"

#include <gtest/gtest.h>

#include "evaluation/session_replay.h"

namespace {

// Landmark A with images a and b, landmark B with one image; an empty
// landmark between them has no pairs.
const std::map<std::string, std::vector<std::string>> dataSet = {
    {"A", {"A/a", "A/b"}}, {"Aempty", {}}, {"B", {"B/x"}}};

struct Step {
  PairPosition pair;
  bool canUndo;
};

}  // namespace

// For failure messages.
void PrintTo(const PairPosition& pair, std::ostream* out) {
  *out << "(" << pair.landmark << ", " << pair.system << ", " << pair.row << ", " << pair.column << ")";
}

TEST(SessionWalk, VisitsLandmarksThenSystemsThenRowsThenColumns) {
  const SessionWalk walk(dataSet);
  std::vector<PairPosition> expected;
  for (int system = 0; system < 4; ++system) {
    for (std::size_t row = 0; row < 2; ++row) {
      for (std::size_t column = 0; column < 2; ++column) expected.push_back({0, system, row, column});
    }
  }
  for (int system = 0; system < 4; ++system) expected.push_back({2, system, 0, 0});

  std::vector<PairPosition> visited;
  for (PairPosition pair = walk.first(); !walk.isEnd(pair); pair = walk.after(pair)) visited.push_back(pair);
  EXPECT_EQ(visited, expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(walk.ordinal(expected[i]), i);
    EXPECT_EQ(walk.pairAt(i), expected[i]) << i;
  }
  EXPECT_TRUE(walk.isEnd(walk.pairAt(expected.size())));
  EXPECT_EQ(walk.ordinal(walk.end()), expected.size());
  EXPECT_EQ(walk.pairInBlock({0, 1, 1, 0}), 2u);
  EXPECT_EQ(walk.blockPairCount(0), 4u);
  EXPECT_EQ(walk.nextBlock({0, 3, 1, 1}), (PairPosition{2, 0, 0, 0}));
}

TEST(SessionWalk, AnEmptySessionHasNoPairs) {
  const SessionWalk walk({});
  EXPECT_TRUE(walk.isEnd(walk.first()));
  EXPECT_TRUE(WalkCursor(walk).done());
  EXPECT_TRUE(walk.isEnd(walk.pairAt(0)));
}

namespace {

// 'a' answers the pair, 'u' takes back the latest answer; after each, where
// the cursor stands and whether it could take an answer back.
struct CursorCase {
  const char* what;
  PairPosition start;
  bool startCanUndo;
  std::string script;
  std::vector<Step> after;
};

class CursorScript : public testing::TestWithParam<CursorCase> {};

}  // namespace

TEST_P(CursorScript, StepsAndTakesBackAsTheUndoRuleSays) {
  const SessionWalk walk(dataSet);
  WalkCursor cursor(walk, GetParam().start, GetParam().startCanUndo);
  ASSERT_EQ(GetParam().script.size(), GetParam().after.size());
  for (std::size_t i = 0; i < GetParam().script.size(); ++i) {
    if (GetParam().script[i] == 'u') {
      ASSERT_TRUE(cursor.canUndo()) << "step " << i;
      cursor.undo();
    } else {
      cursor.answer();
    }
    EXPECT_EQ(cursor.pair(), GetParam().after[i].pair) << "step " << i;
    EXPECT_EQ(cursor.canUndo(), GetParam().after[i].canUndo) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorScript,
    testing::Values(
        // A row's answers: the latest may be taken back, once.
        CursorCase{"inRow", {0, 0, 0, 0}, false, "aua", {{{0, 0, 0, 1}, true}, {{0, 0, 0, 0}, false}, {{0, 0, 0, 1}, true}}},
        // The answer that ends a row leaves nothing to take back in the next.
        CursorCase{"rowEnd", {0, 0, 0, 0}, false, "aa", {{{0, 0, 0, 1}, true}, {{0, 0, 1, 0}, false}}},
        // The end of a block moves to the next system, the end of a
        // landmark past the empty one to the next.
        CursorCase{"blockEnd", {0, 0, 1, 1}, false, "a", {{{0, 1, 0, 0}, false}}},
        CursorCase{"landmarkEnd", {0, 3, 1, 1}, false, "aaaaa",
                   {{{2, 0, 0, 0}, false}, {{2, 1, 0, 0}, false}, {{2, 2, 0, 0}, false}, {{2, 3, 0, 0}, false},
                    {{3, 0, 0, 0}, false}}},
        // Resumed in mid-row with an answer that may be taken back.
        CursorCase{"resumedInRow", {0, 2, 1, 1}, true, "ua", {{{0, 2, 1, 0}, false}, {{0, 2, 1, 1}, true}}}),
    [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.what); });

TEST(SessionWalk, AResumedSessionStartsAfterItsAnswers) {
  const SessionWalk walk(dataSet);
  // Five answers: A's HARRIS block and the first pair of KLT.
  const ResumePlan plan{{true, false, false, true, true}, true};
  const PairPosition start = walk.pairAt(plan.answers.size());
  EXPECT_EQ(start, (PairPosition{0, 1, 0, 1}));
  EXPECT_EQ(blockAnswers(plan, walk, walk.blockStart(start)), std::vector<bool>{true});
  EXPECT_EQ(blockAnswers(plan, walk, {0, 0, 0, 0}), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(blockAnswers(plan, walk, {0, 2, 0, 0}), std::vector<bool>{});
  EXPECT_EQ(blockAnswers(plan, walk, {2, 0, 0, 0}), std::vector<bool>{});
}
