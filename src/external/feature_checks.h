#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "external/external_features.h"

// An image of the data set with its size; none when it is not a readable
// image (it is judged without features, whatever a file holds for it).
struct SizedImage {
  DataSetImage image;
  std::optional<cv::Size> size;
};

// What one source holds for the data set.
struct FeatureSummary {
  std::size_t images = 0;
  std::size_t keypoints = 0;
  int descriptorLength = 0;  // 0 when no image has descriptors
  int descriptorType = -1;   // CV_32F or CV_8U; -1 when none
  std::vector<int> keypointCounts;  // per image checked, in order; 0 for one not readable
};

// Reads the features of every readable image once and checks what judging
// them needs beyond their form: every readable image is in the source;
// every keypoint lies within its image ([-0.5, width - 0.5] x [-0.5,
// height - 0.5], pixel centres at integers); an image_size given is the
// image's; all descriptors have one length and type; and, with
// needsDescriptors, every image with keypoints has descriptors. Throws
// ExternalInputError at the first fault, naming the place in the source.
FeatureSummary checkFeatureSource(const FeatureSource& source, const std::vector<SizedImage>& images,
                                  bool needsDescriptors);
