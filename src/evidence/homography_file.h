#pragma once

#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

// A ground-truth homography file that cannot be used; the message names the
// file and says what is wrong with it.
class GroundTruthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the 3x3 homography in the file at path, in one of two forms chosen
// by its extension:
//
// - ".xml", ".yml", ".yaml" or ".json": an OpenCV FileStorage file whose
//   first top-level node is a 3x3 matrix (its name does not matter);
// - any other (".txt", or none as in H1to3p): plain text, the nine numbers row by row
//   separated by white space, as the public homography sequences give them:
//
//     7.6285898e-01  -2.9922929e-01   2.2567123e+02
//     3.3443473e-01   1.0143901e+00  -7.6999973e+01
//     3.4663091e-04  -1.4364524e-05   1.0000000e+00
//
// The matrix must be finite and invertible. Throws GroundTruthError.
cv::Matx33d readHomographyFile(const std::string& path);

// fileName without its extension when that is ".txt" or a FileStorage one;
// otherwise fileName whole (an image name may hold a dot: H_v1.2_v1.3).
std::string homographyFileStem(const std::string& fileName);
