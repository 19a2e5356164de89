#pragma once

// SURF, Speeded-Up Robust Features (H. Bay, A. Ess, T. Tuytelaars,
// L. Van Gool, Computer Vision and Image Understanding 110(3), 2008), as a
// cv::Feature2D, computed as the reference SURF computes it: Fast-Hessian
// keypoints (detector.h, which also says what the threshold means) on one
// integral image (box_filters.h), their orientation (orientation.h) and the
// 64- or 128-element descriptor of a resampled patch (descriptor.h). Each
// file's opening says where the reference parts from the paper; with the
// default settings keypoints, angles and descriptors agree with the
// reference's on every photograph we measured.
//
// detect finds keypoints with sub-pixel position, size = filter side in
// whole pixels, response = Hessian determinant, octave, class_id =
// Laplacian sign and angle in degrees (0 when upright). compute describes
// the given keypoints with their own angle (computing it when a keypoint has
// none, angle < 0); it drops keypoints it cannot describe (centre outside
// the image, no positive size), keeping list and rows in step. Images are
// 8-bit, grey or colour; an empty or tiny image gives no keypoints and an
// empty matrix. Results do not depend on the number of threads.

#include <vector>

#include <opencv2/features2d.hpp>

#include "features/surf/detector.h"

struct SurfSettings {
  // Threshold and scale space of the keypoint search.
  SurfDetectorSettings detector;
  // 128 values per descriptor instead of 64.
  bool extended = true;
  // Skip the orientation and give every keypoint the angle 0.
  bool upright = false;
};

class SurfFeature2D : public cv::Feature2D {
 public:
  static cv::Ptr<SurfFeature2D> create(const SurfSettings& settings = SurfSettings());

  explicit SurfFeature2D(const SurfSettings& settings);

  void detectAndCompute(cv::InputArray image, cv::InputArray mask, std::vector<cv::KeyPoint>& keypoints,
                        cv::OutputArray descriptors, bool useProvidedKeypoints = false) override;
  // cv::Feature2D's own compute returns before describing when the image is
  // empty and leaves the keypoints without rows; this one keeps them in step.
  using cv::Feature2D::compute;
  void compute(cv::InputArray image, std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors) override;

  int descriptorSize() const override;
  int descriptorType() const override { return CV_32F; }
  int defaultNorm() const override { return cv::NORM_L2; }
  cv::String getDefaultName() const override { return "SurfFeature2D"; }

 private:
  SurfSettings settings_;
};
