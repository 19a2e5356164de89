/*
 * Checks which work is prepared around a place in the walk, and in what order. Each expected list
 * is written as short text lines, and described() turns the computed steps into the same form, so
 * one comparison covers kind, place and order. The first test gives workAhead a place and whether
 * the walk is waiting; the second expands one step into itself and what must be done before it.
 */
#include "evaluation/work_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/feature_system.h"

namespace {

// Landmark A of two images and B of three.
const SessionWalk walk({{"A", {"a0", "a1"}}, {"B", {"b0", "b1", "b2"}}});

// "R A HARRIS 0,1" for a pair's results, "M ..." for its 'm' view,
// "F A HARRIS 1" for an image's features and "I ..." for their index.
std::string described(const PairStep& step) {
  const std::string block = walk.landmarkName(step.pair.landmark) + " " + featureSystemName(step.pair.system);
  const std::string pair = std::to_string(step.pair.row) + "," + std::to_string(step.pair.column);
  // A features or index step belongs to one image, so its line ends in step.image; the other kinds
  // belong to the pair and end in row,column.
  switch (step.kind) {
    case PairStep::Kind::features:
      return "F " + block + " " + std::to_string(step.image);
    case PairStep::Kind::index:
      return "I " + block + " " + std::to_string(step.image);
    case PairStep::Kind::results:
      return "R " + block + " " + pair;
    case PairStep::Kind::flannMatches:
      break;
  }
  return "M " + block + " " + pair;
}

std::vector<std::string> described(const std::vector<PairStep>& steps) {
  std::vector<std::string> lines;
  for (const PairStep& step : steps) lines.push_back(described(step));
  return lines;
}

PairPosition at(std::size_t landmark, const std::string& system, std::size_t row, std::size_t column) {
  return {landmark, featureSystemIndex(system), row, column};
}

}  // namespace

TEST(WorkAhead, ThePairOnScreenThenThePairsAfterItThenFeaturesThenTheMView) {
  struct Case {
    const char* where;
    PairPosition place;
    bool walkWaits;
    std::vector<std::string> steps;
  };
  // From (0, HARRIS, 0, 0) come the pair itself, the four pairs after it, then index steps, then
  // the one 'm' view. Near the end only (2, 2) is left to follow (2, 1), so the list is shorter,
  // and at the end it is empty.
  const Case cases[] = {
      {"the first pair",
       at(0, "HARRIS", 0, 0),
       false,
       {"R A HARRIS 0,0", "R A HARRIS 0,1", "R A HARRIS 1,0", "R A HARRIS 1,1", "R A KLT 0,0", "I A HARRIS 0",
        "I A HARRIS 1", "I A KLT 0", "I A KLT 1", "I A SIFT 0", "I A SIFT 1", "I A SURF 0", "I A SURF 1",
        "I B HARRIS 0", "I B HARRIS 1", "M A HARRIS 0,0"}},
      {"a landmark's last pair: the next landmark's first two images only",
       at(0, "SURF", 1, 1),
       false,
       {"R A SURF 1,1", "R B HARRIS 0,0", "R B HARRIS 0,1", "R B HARRIS 0,2", "R B HARRIS 1,0", "I A SURF 0",
        "I A SURF 1", "I B HARRIS 0", "I B HARRIS 1", "M A SURF 1,1"}},
      {"near the end, the walk waiting: no 'm' view",
       at(1, "SURF", 2, 1),
       true,
       {"R B SURF 2,1", "R B SURF 2,2", "I B SURF 0", "I B SURF 1", "I B SURF 2"}},
      {"the end", walk.end(), false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(described(workAhead(walk, c.place, c.walkWaits)), c.steps) << c.where;
}

TEST(WorkAhead, AStepOfAPairNeedsTheFeaturesOfItsImagesAndTheColumnImagesIndexFirst) {
  const PairPosition pair = at(1, "SIFT", 2, 0);
  // Row image 2 and column image 0 both need features, but only the column image is indexed.
  EXPECT_EQ(described(withPrerequisites({PairStep::Kind::results, pair})),
            (std::vector<std::string>{"F B SIFT 2", "F B SIFT 0", "I B SIFT 0", "R B SIFT 2,0"}));
  EXPECT_EQ(described(withPrerequisites({PairStep::Kind::flannMatches, pair})),
            (std::vector<std::string>{"F B SIFT 2", "F B SIFT 0", "I B SIFT 0", "M B SIFT 2,0"}));
  // Here image 1 is what counts: the pair's own images 2 and 0 do not appear.
  EXPECT_EQ(described(withPrerequisites({PairStep::Kind::index, pair, 1})),
            (std::vector<std::string>{"F B SIFT 1", "I B SIFT 1"}));
  EXPECT_EQ(described(withPrerequisites({PairStep::Kind::features, pair, 1})),
            (std::vector<std::string>{"F B SIFT 1"}));
}
