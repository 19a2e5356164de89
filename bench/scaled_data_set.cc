// Writes a data set of large photographs for the benchmarks: every image of
// every landmark folder of SOURCE, scaled with OpenCV (bicubic) to WIDTH x
// HEIGHT (1282 x 1110, 1.4 megapixels, by default), into the same landmark
// folder of TARGET as PNG.
//
//   scaled_data_set samples/landmarks /tmp/large-pairs
//   bench/window_latency.py build /tmp/large-pairs

#include <filesystem>
#include <iostream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: scaled_data_set SOURCE TARGET [WIDTH HEIGHT]" << std::endl;
    return 2;
  }
  const cv::Size size = argc == 5 ? cv::Size(std::stoi(argv[3]), std::stoi(argv[4])) : cv::Size(1282, 1110);
  for (const fs::directory_entry& landmark : fs::directory_iterator(argv[1])) {
    if (!landmark.is_directory()) continue;
    const fs::path target = fs::path(argv[2]) / landmark.path().filename();
    fs::create_directories(target);
    for (const fs::directory_entry& file : fs::directory_iterator(landmark.path())) {
      const cv::Mat image = cv::imread(file.path().string(), cv::IMREAD_UNCHANGED);
      if (image.empty()) continue;
      cv::Mat scaled;
      cv::resize(image, scaled, size, 0, 0, cv::INTER_CUBIC);
      const fs::path written = target / file.path().filename().replace_extension(".png");
      if (!cv::imwrite(written.string(), scaled)) {
        std::cerr << "cannot write " << written << std::endl;
        return 1;
      }
    }
  }
  return 0;
}
