#pragma once

#include <opencv2/core.hpp>

#include "evidence/pair_evidence.h"

// 'r': a colour picture of the grey pair with the filtered matches drawn as
// the RANSAC homography judged them, inliers blue and outliers orange (two
// colours told apart with any common colour-vision deficiency). Without a
// fitted homography every filtered match is an outlier. Outliers are drawn
// last, so that none hides under an inlier.
cv::Mat inlierPicture(const cv::Mat& first, const cv::Mat& second, const PairEvidence& evidence);
