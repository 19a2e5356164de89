#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "matching/descriptor_index.h"
#include "matching/match.h"

// FeatureSystem::matchDescriptors with the second image's descriptors
// already indexed: appends one Match per keypoint of the first image whose
// nearest neighbour in index passes the ratio test.
void matchDescriptors(const std::vector<cv::KeyPoint>& keypoints1, const cv::Mat& descriptors1,
                      const std::vector<cv::KeyPoint>& keypoints2, const DescriptorIndex& index2,
                      std::vector<Match>& matches);
