/*
 * Checks that rows holding a NaN or an infinity are left out, and that an index among the kept
 * rows leads back to its row in the source matrix.
 */
#include "matching/finite_rows.h"

#include <limits>

#include <gtest/gtest.h>

TEST(FiniteRows, AllFiniteRowsAreTheMatrixItself) {
  const cv::Mat descriptors = (cv::Mat_<float>(3, 2) << 1, 2, 3, 4, 5, 6);
  const FiniteRows finite(descriptors);
  // Equal data pointers show that nothing was copied when no row had to go.
  EXPECT_EQ(finite.rows().data, descriptors.data);
  EXPECT_EQ(finite.originalRow(2), 2);
}

TEST(FiniteRows, RowsWithANanOrInfinityAreLeftOutAndMappedBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const cv::Mat descriptors = (cv::Mat_<float>(5, 2) << nan, nan, 1, 2, 3, inf, 4, 5, 6, nan);
  const FiniteRows finite(descriptors);
  // One bad value drops a whole row, so only rows 1 and 3 stay.
  ASSERT_EQ(finite.rows().rows, 2);
  EXPECT_EQ(finite.rows().at<float>(0, 0), 1);
  EXPECT_EQ(finite.rows().at<float>(1, 1), 5);
  EXPECT_EQ(finite.originalRow(0), 1);
  EXPECT_EQ(finite.originalRow(1), 3);
}

TEST(FiniteRows, NoFiniteRowGivesAnEmptySet) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(FiniteRows((cv::Mat_<float>(2, 1) << nan, nan)).rows().empty());
  EXPECT_TRUE(FiniteRows(cv::Mat()).rows().empty());
}
