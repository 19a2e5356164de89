// matchjudge-report RESULTS_FOLDER: turns the landmark files of one run into
// tables and a picture in RESULTS_FOLDER/report/, and prints the summary.

#include <exception>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "report/judgement_summary.h"
#include "report/results_file_reader.h"
#include "report/summary_picture.h"
#include "report/summary_table.h"
#include "report/report_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
// zlib's own default level. The picture is mostly flat colour, which
// OpenCV's fastest default level leaves about nine times larger.
constexpr int pngCompression = 6;

const char* const usage =
    "usage: matchjudge-report RESULTS_FOLDER\n"
    "Reads the landmark files (<landmark>.csv) of one run's results folder and writes\n"
    "into RESULTS_FOLDER/report/, replacing an earlier report:\n"
    "  judgements.csv  one row per judgement: landmark, system, row image, column image,\n"
    "                  answer\n"
    "  summary.csv     per landmark and system, and per system over all landmarks: pairs\n"
    "                  judged, pairs judged a match, share, share over distinct images,\n"
    "                  symmetry agreement\n"
    "  summary.png     the answer matrices of every landmark and a bar chart of the shares\n"
    "and prints the summary table.\n";

// The run's folder name, such as 2012_05_04_13-22-10, also for "." or a
// path ending in a slash.
std::string folderTitle(const fs::path& folder) {
  fs::path path = fs::absolute(folder).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

std::string encodePng(const cv::Mat& picture) {
  std::vector<uchar> png;
  if (!cv::imencode(".png", picture, png, {cv::IMWRITE_PNG_COMPRESSION, pngCompression}))
    throw ReportError("summary.png cannot be encoded");
  return std::string(png.begin(), png.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
    return exitUsage;
  }
  const fs::path folder = argv[1];
  try {
    const std::vector<LandmarkJudgements> landmarks = readResultsFolder(folder);
    const std::vector<SummaryRow> summary = summarizeJudgements(landmarks);
    writeReportFolder(
        folder,
        {{"judgements.csv", judgementsCsv(landmarks)},
         {"summary.csv", summaryCsv(summary)},
         {"summary.png", encodePng(drawSummaryPicture(folderTitle(folder), landmarks, summary))}});
    std::cout << summaryTable(summary) << "Report written to "
              << (folder / reportFolderName).string() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "matchjudge-report: " << error.what() << "\n";
    return exitFailure;
  }
  return 0;
}
