#include "results/results_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "results/regular_file.h"

namespace {

constexpr char separator = '/';
constexpr const char* folderTimeFormat = "%Y_%m_%d_%H-%M-%S";
constexpr std::size_t resultCellLength = 2;  // the digit and its comma

// Appends text to the regular file at path, creating it, and waits until it
// is on the disk; what reached the file of a text that could not be written
// whole is cut off again, so that the file holds whole blocks only.
bool appendWhole(const std::string& path, const std::string& text, std::string& error) {
  const int fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, error);
  if (fd < 0) return false;
  const off_t before = ::lseek(fd, 0, SEEK_END);
  const int writeError = writeAllAndSync(fd, text);
  if (writeError != 0) {
    error = std::strerror(writeError);
    if (before >= 0 && ::ftruncate(fd, before) != 0) error += std::string(", nor cut back: ") + std::strerror(errno);
  }
  ::close(fd);
  return writeError == 0;
}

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

void ResultsRecorder::setLandmark(const std::string& landmark) { fileName = landmark + csvExtension; }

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

bool ResultsRecorder::appendToFile() {
  keptBlocks.emplace_back(resultsFolder + fileName, csvBuffer.str());
  clearBuffer();
  return writeKeptBlocks();
}

bool ResultsRecorder::writeKeptBlocks() {
  while (!keptBlocks.empty()) {
    const auto& [path, text] = keptBlocks.front();
    std::string error;
    if (!appendWhole(path, text, error)) {
      std::cerr << "matchjudge: could not write the results block to " << path << ": " << error
                << "; it is kept and tried again after the next answer and at the end" << std::endl;
      return false;
    }
    keptBlocks.pop_front();
  }
  return true;
}

void ResultsRecorder::clearBuffer() {
  csvBuffer.str("");
  csvBuffer.clear();
}
