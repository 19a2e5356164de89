// Descriptor matching: for every descriptor of the first image, its nearest
// and second-nearest descriptor of the second image, found in a FLANN forest
// of 4 randomised kd-trees on the second image's descriptors (L2, which
// reports squared distances; 64 checks, eps 0, sorted results). The nearest
// is kept when d1 * 0.6 > d0, in double and strictly, so equal distances
// and NaN reject. Binary (uint8) descriptors are searched exhaustively by
// Hamming distance instead, with the same test (see DescriptorIndex).
//
// Rows with a NaN or infinite element (the patch descriptor of a flat patch)
// take no part. FLANN cannot cope with them: they corrupt the kd-trees, so
// that finite queries miss their true neighbours, and a non-finite query, or
// an index with fewer than two finite rows, fails FLANN's search with an
// assertion. Only the finite rows are indexed and searched, and their row
// numbers are mapped back; when all rows are finite, the index is built on
// the descriptors as given, so the result is exactly FLANN's.

#include "matching/descriptor_matching.h"

namespace {

constexpr int searchChecks = 64;
constexpr int neighbourCount = 2;
constexpr double ratioTestFactor = 0.6;

}  // namespace

void matchDescriptors(const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& descriptors1,
                      const std::vector<cv::KeyPoint>& keypoints2, const DescriptorIndex& index2,
                      std::vector<Match>& matches) {
  if (descriptors1.empty() || index2.size() == 0) return;
  // Every row must have its keypoint, and both sides must be of one kind and width.
  CV_Assert(descriptors1.type() == index2.type() && descriptors1.rows == static_cast<int>(keypoints1.size()) &&
            index2.rowCount() == static_cast<int>(keypoints2.size()) &&
            index2.columnCount() == descriptors1.cols);

  const DescriptorIndex::Neighbours found = index2.search(descriptors1, neighbourCount, searchChecks);
  for (std::size_t i = 0; i < found.queryRows.size(); ++i) {
    const int row = static_cast<int>(i);
    const double d0 = found.distances.at<float>(row, 0);
    const double d1 = found.distances.at<float>(row, 1);
    if (d1 * ratioTestFactor > d0) {
      matches.emplace_back(keypoints1[found.queryRows[i]].pt, keypoints2[found.indices.at<int>(row, 0)].pt);
    }
  }
}
