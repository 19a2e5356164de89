#pragma once

#include <vector>

#include <opencv2/features2d.hpp>

// The descriptor of the corner systems, as a cv::Feature2D that describes
// given keypoints and detects none (see patch_descriptor_extractor.cc).
class PatchDescriptorExtractor : public cv::Feature2D {
 public:
  // Side of the square patch and length of a descriptor row.
  static constexpr int patchSide = 7;
  static constexpr int descriptorLength = patchSide * patchSide;

  static cv::Ptr<PatchDescriptorExtractor> create();

  using cv::Feature2D::compute;  // the overload for lists of images stays visible

  // image: 8-bit, any channel count (the first channel is read); empty
  // gives a NaN row per keypoint. keypoints are left as they are.
  // descriptors becomes a newly allocated keypoints.size() x 49 CV_32F
  // matrix, so that no matrix sharing the old buffer sees it change.
  void compute(cv::InputArray image, std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors) override;

  // compute for useProvidedKeypoints; detecting is not supported
  // (cv::Error::StsNotImplemented).
  void detectAndCompute(cv::InputArray image, cv::InputArray mask, std::vector<cv::KeyPoint>& keypoints,
                        cv::OutputArray descriptors, bool useProvidedKeypoints = false) override;

  int descriptorSize() const override { return descriptorLength; }
  int descriptorType() const override { return CV_32F; }
  int defaultNorm() const override { return cv::NORM_L2; }
  cv::String getDefaultName() const override { return "PatchDescriptorExtractor"; }
};
