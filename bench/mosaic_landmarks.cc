// Writes data sets of photographs as cameras take them (3, 6, 12 and 24
// megapixels by default) for the window benchmark, cut from a mosaic of the
// photographs found under the SOURCE folders; nothing large is stored in the
// repository.
//
// The mosaic tiles the photographs in rows 300 to 560 pixels tall, about
// their own resolution (each flipped or not, drawn at random with a fixed
// seed), so that keypoints grow with the area as in a real photograph.
// Each size gets one landmark "mosaic" of two images: a.jpg, a window of the
// mosaic, and b.jpg, the same place seen through a known homography (turned
// by 4 degrees, shrunk by 5%, in slight perspective). The homography from a
// onto b goes to the ground-truth folder beside the data set:
//
//   TARGET/<N>mp/mosaic/a.jpg, b.jpg
//   TARGET/<N>mp-ground-truth/mosaic/H_a_b
//
//   mosaic_landmarks /tmp/mosaic samples/landmarks tests/fixtures [MEGAPIXELS...]
//   bench/window_latency.py build /tmp/mosaic/12mp -- --min-view-ms 0

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace {

constexpr double aspect = 4.0 / 3.0;  // most phone and camera sensors
constexpr int jpegQuality = 95;
// The mosaic reaches this far beyond the window on every side, so that the
// warped view is filled with picture too.
constexpr double margin = 0.15;
constexpr unsigned seed = 20261225;

std::vector<cv::Mat> photographsUnder(const std::vector<std::string>& folders) {
  std::vector<fs::path> files;
  for (const std::string& folder : folders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());  // the same mosaic whatever the listing order
  std::vector<cv::Mat> photographs;
  for (const fs::path& file : files) {
    cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
    if (!image.empty()) photographs.push_back(image);
  }
  return photographs;
}

cv::Mat mosaicOf(const std::vector<cv::Mat>& photographs, cv::Size size) {
  cv::RNG random(seed);
  cv::Mat mosaic(size, CV_8UC3, cv::Scalar::all(0));
  for (int y = 0; y < size.height;) {
    // Every tile of a row as tall as the row, so that no gap is left.
    const int rowHeight = random.uniform(300, 560);
    for (int x = 0; x < size.width;) {
      const cv::Mat& photograph = photographs[random.uniform(0, static_cast<int>(photographs.size()))];
      const double scale = static_cast<double>(rowHeight) / photograph.rows;
      cv::Mat tile;
      cv::resize(photograph, tile, cv::Size(std::max(1, static_cast<int>(photograph.cols * scale)), rowHeight), 0, 0,
                 cv::INTER_CUBIC);
      if (random.uniform(0, 2) == 1) cv::flip(tile, tile, 1);
      const cv::Rect placed = cv::Rect(x, y, tile.cols, tile.rows) & cv::Rect(cv::Point(), size);
      tile(cv::Rect(cv::Point(), placed.size())).copyTo(mosaic(placed));
      x += tile.cols;
    }
    y += rowHeight;
  }
  return mosaic;
}

// From the window's pixels onto the second view's: a turn and a shrink about
// the window's centre, and a little perspective.
cv::Matx33d secondView(cv::Size window) {
  const double angle = 4.0 * CV_PI / 180.0, shrink = 0.95;
  const cv::Point2d centre(window.width / 2.0, window.height / 2.0);
  const cv::Matx33d toCentre(1, 0, -centre.x, 0, 1, -centre.y, 0, 0, 1);
  const cv::Matx33d back(1, 0, centre.x, 0, 1, centre.y, 0, 0, 1);
  const double c = shrink * std::cos(angle), s = shrink * std::sin(angle);
  const cv::Matx33d turn(c, -s, 0, s, c, 0, 0.02 / window.width, 0, 1);
  return back * turn * toCentre;
}

bool writeLandmark(const cv::Mat& mosaic, cv::Size window, const fs::path& dataSet, const fs::path& groundTruth) {
  const cv::Point origin((mosaic.cols - window.width) / 2, (mosaic.rows - window.height) / 2);
  const cv::Matx33d fromMosaic(1, 0, -origin.x, 0, 1, -origin.y, 0, 0, 1);
  const cv::Matx33d homography = secondView(window);
  cv::Mat second;
  cv::warpPerspective(mosaic, second, cv::Mat(homography * fromMosaic), window, cv::INTER_LINEAR);
  fs::create_directories(dataSet / "mosaic");
  fs::create_directories(groundTruth / "mosaic");
  const std::vector<int> quality = {cv::IMWRITE_JPEG_QUALITY, jpegQuality};
  if (!cv::imwrite((dataSet / "mosaic" / "a.jpg").string(), mosaic(cv::Rect(origin, window)), quality) ||
      !cv::imwrite((dataSet / "mosaic" / "b.jpg").string(), second, quality)) {
    return false;
  }
  std::ofstream file(groundTruth / "mosaic" / "H_a_b");
  file.precision(17);
  for (int r = 0; r < 3; ++r) file << homography(r, 0) << ' ' << homography(r, 1) << ' ' << homography(r, 2) << '\n';
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mosaic_landmarks TARGET SOURCE... [MEGAPIXELS...]" << std::endl;
    return 2;
  }
  std::vector<std::string> sources;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long megapixels = std::strtol(argv[i], &end, 10);
    if (*end == '\0' && megapixels > 0) {
      sizes.push_back(static_cast<int>(megapixels));
    } else {
      sources.push_back(argv[i]);
    }
  }
  if (sizes.empty()) sizes = {3, 6, 12, 24};
  const std::vector<cv::Mat> photographs = photographsUnder(sources);
  if (photographs.empty()) {
    std::cerr << "no photographs under the SOURCE folders" << std::endl;
    return 1;
  }
  for (const int megapixels : sizes) {
    // Width and height in the sensor's aspect, in whole blocks of 8 pixels.
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * aspect) / 8)) * 8;
    const cv::Size window(width, static_cast<int>(std::lround(width / aspect / 8)) * 8);
    const cv::Size mosaicSize(static_cast<int>(window.width * (1 + 2 * margin)),
                              static_cast<int>(window.height * (1 + 2 * margin)));
    const std::string name = std::to_string(megapixels) + "mp";
    const fs::path target = argv[1];
    if (!writeLandmark(mosaicOf(photographs, mosaicSize), window, target / name, target / (name + "-ground-truth"))) {
      std::cerr << "cannot write " << target / name << std::endl;
      return 1;
    }
    std::cout << target / name << ": " << window.width << " x " << window.height << std::endl;
  }
  return 0;
}
