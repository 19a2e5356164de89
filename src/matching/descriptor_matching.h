#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "matching/descriptor_index.h"
#include "matching/match.h"

// Appends one Match per keypoint of the first image whose nearest neighbour
// among the second image's descriptors, indexed in index2, passes the ratio
// test; nothing when either image has no descriptors.
void matchDescriptors(const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& descriptors1,
                      const std::vector<cv::KeyPoint>& keypoints2, const DescriptorIndex& index2,
                      std::vector<Match>& matches);
