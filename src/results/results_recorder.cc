#include "results/results_recorder.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace {

constexpr char separator = '/';
constexpr const char* folderTimeFormat = "%Y_%m_%d_%H-%M-%S";
constexpr std::size_t resultCellLength = 2;  // the digit and its comma

std::string localStartTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[80];
  const std::size_t length = std::strftime(text, sizeof text, folderTimeFormat, &local);
  return std::string(text, length);
}

}  // namespace

ResultsRecorder::ResultsRecorder(const std::string& baseFolder)
    : resultsFolder(baseFolder + localStartTime() + separator) {
  std::error_code ignored;
  std::filesystem::create_directory(baseFolder, ignored);
  std::filesystem::create_directory(resultsFolder, ignored);
}

ResultsRecorder::ResultsRecorder(const ExistingFolder& folder) : resultsFolder(folder.path) {
  if (resultsFolder.empty() || resultsFolder.back() != separator) resultsFolder += separator;
}

bool ResultsRecorder::hasResultsFolder() const {
  std::error_code error;
  return std::filesystem::is_directory(resultsFolder, error);
}

void ResultsRecorder::setLandmark(const std::string& landmark) { fileName = landmark + ".csv"; }

void ResultsRecorder::writeSystemName(const std::string& systemName) { csvBuffer << systemName << ","; }

void ResultsRecorder::writeImageNames(const std::vector<std::string>& imageNames) {
  for (std::size_t i = 0; i + 1 < imageNames.size(); ++i) csvBuffer << imageNames[i] << ",";
  if (!imageNames.empty()) csvBuffer << imageNames.back();
  csvBuffer << "\n";
}

void ResultsRecorder::writeRowName(const std::string& rowName) { csvBuffer << rowName << ","; }

void ResultsRecorder::recordResult(bool isMatch) { csvBuffer << (isMatch ? "1" : "0") << ","; }

void ResultsRecorder::endRow() { csvBuffer << "\n"; }

void ResultsRecorder::undoLastResult() {
  const std::string currentResult = csvBuffer.str();
  clearBuffer();
  if (currentResult.size() < resultCellLength) {
    csvBuffer << currentResult;
  } else {
    csvBuffer << currentResult.substr(0, currentResult.size() - resultCellLength);
  }
}

void ResultsRecorder::appendToFile() {
  const std::string path = resultsFolder + fileName;
  std::ofstream file(path, std::ios::app);
  file << csvBuffer.str();
  file.close();
  if (!file) std::cerr << "error: could not write the results block to " << path << std::endl;
  clearBuffer();
}

void ResultsRecorder::clearBuffer() {
  csvBuffer.str("");
  csvBuffer.clear();
}
