/*
 * Checks that system names and indices map onto each other, with an empty name for an index out of
 * range and -1 for an unknown name.
 */
#include "features/feature_system.h"

#include <gtest/gtest.h>

TEST(FeatureSystemName, NamesEveryIndexAndNothingElse) {
  EXPECT_EQ(featureSystemName(0), "HARRIS");
  EXPECT_EQ(featureSystemName(1), "KLT");
  EXPECT_EQ(featureSystemName(2), "SIFT");
  EXPECT_EQ(featureSystemName(3), "SURF");
  EXPECT_EQ(featureSystemName(4), "");
  EXPECT_EQ(featureSystemName(-1), "");
}

TEST(FeatureSystemIndex, IsTheInverseOfTheNameAndCaseSensitive) {
  for (int index = 0; index < featureSystemCount; ++index)
    EXPECT_EQ(featureSystemIndex(featureSystemName(index)), index);
  EXPECT_EQ(featureSystemIndex("harris"), -1);
  EXPECT_EQ(featureSystemIndex(""), -1);
  // A leading UTF-8 byte order mark is not stripped.
  EXPECT_EQ(featureSystemIndex("\xEF\xBB\xBFHARRIS"), -1);
}
