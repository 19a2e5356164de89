/*
 * Reads a 3x3 homography from a text file or an OpenCV FileStorage file and refuses matrices that
 * cannot be inverted. readHomographyFile picks the reader by extension and passes either result
 * through checkUsable. Problems found in the content are thrown by fail as GroundTruthError with
 * the path in front, and OpenCV's own exceptions on opening or reading a matrix are turned into
 * that type too.
 */
#include "evidence/homography_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "results/text_excerpt.h"

namespace {

// Compared exactly, dot and case included, so ".XML" is not among them and such a file is read as
// plain text.
constexpr std::array<const char*, 4> fileStorageExtensions = {".xml", ".yml", ".yaml", ".json"};
constexpr const char* plainTextExtension = ".txt";

// Below this |det| relative to the entries' scale the matrix is taken as
// singular: inverting it would only amplify rounding.
constexpr double singularDeterminant = 1e-12;

template <std::size_t n>
bool isOneOf(const std::string& extension, const std::array<const char*, n>& extensions) {
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw GroundTruthError(path + ": " + what);
}

std::string extensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "set.v1/H1to3p" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

bool isFileStorage(const std::string& path) { return isOneOf(extensionOf(path), fileStorageExtensions); }

cv::Matx33d readPlainText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream words{std::string(withoutByteOrderMark(text))};
  std::vector<double> numbers;
  for (std::string word; words >> word;) {
    // from_chars, unlike strtod, ignores the locale, which the window's
    // toolkit may have set to one with a decimal comma.
    const char* first = word.data() + (word[0] == '+' ? 1 : 0);
    const char* last = word.data() + word.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole word must be used up: "1,5" stops at the comma and is refused instead of being
    // read as 1.
    if (error != std::errc() || end != last) fail(path, "\"" + printableExcerpt(word) + "\" is not a number");
    numbers.push_back(value);
  }
  if (numbers.size() != 9) {
    fail(path, "a 3x3 matrix needs 9 numbers, the file holds " + std::to_string(numbers.size()));
  }
  // Copies the nine values row by row, so the matrix does not depend on the vector afterwards.
  return cv::Matx33d(numbers.data());
}

cv::Matx33d readFileStorage(const std::string& path) {
  cv::FileStorage storage;
  try {
    storage.open(path, cv::FileStorage::READ);
  } catch (const cv::Exception& error) {
    fail(path, "is not a valid OpenCV FileStorage file (" + error.err + ")");
  }
  if (!storage.isOpened()) fail(path, "cannot be read as an OpenCV FileStorage file");
  const cv::FileNode root = storage.root();
  // Checked before the first node is taken, since an empty root has none.
  if (root.size() == 0) fail(path, "holds no matrix");
  cv::Mat matrix;
  const cv::FileNode first = *root.begin();
  try {
    // FileStorage keeps a matrix as a map node. A node of another kind leaves matrix empty and
    // ends in the same error as one that fails to convert.
    if (first.isMap()) first >> matrix;
  } catch (const cv::Exception&) {
    matrix.release();
  }
  if (matrix.empty()) fail(path, "its first node " + first.name() + " is not a matrix");
  if (matrix.rows != 3 || matrix.cols != 3 || matrix.channels() != 1) {
    fail(path, "holds a " + std::to_string(matrix.rows) + "x" + std::to_string(matrix.cols) +
                   " matrix, a homography is 3x3");
  }
  cv::Mat converted;
  // Matrices stored as float or integers are accepted too, as the values are converted to double
  // here.
  matrix.convertTo(converted, CV_64F);
  return cv::Matx33d(converted);
}

void checkUsable(const std::string& path, const cv::Matx33d& homography) {
  double scale = 0;
  for (const double value : homography.val) {
    if (!std::isfinite(value)) fail(path, "the matrix holds a value that is not finite");
    scale = std::max(scale, std::abs(value));
  }
  // Multiplying a 3x3 matrix by k multiplies its determinant by k cubed, so the limit grows with
  // the cube of the largest entry. The identity times 0.001 has determinant 1e-9 against a limit
  // of 1e-21 and passes, although its determinant is small.
  if (scale == 0 || std::abs(cv::determinant(homography)) <= singularDeterminant * scale * scale * scale) {
    fail(path, "the matrix is singular, it maps no image onto another");
  }
}

}  // namespace

std::string homographyFileStem(const std::string& fileName) {
  const std::string extension = extensionOf(fileName);
  // "H1to3p.txt" becomes "H1to3p", while the ".3" that ends "H_v1.2_v1.3" is no known extension
  // and stays part of the name.
  if (extension != plainTextExtension && !isFileStorage(fileName)) return fileName;
  return fileName.substr(0, fileName.size() - extension.size());
}

cv::Matx33d readHomographyFile(const std::string& path) {
  const cv::Matx33d homography = isFileStorage(path) ? readFileStorage(path) : readPlainText(path);
  checkUsable(path, homography);
  return homography;
}
