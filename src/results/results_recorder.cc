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
#include "results/results_files.h"

namespace {

constexpr char separator = '/';
constexpr const char* folderTimeFormat = "%Y_%m_%d_%H-%M-%S";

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

bool ResultsRecorder::appendBlock(const std::string& landmark, const std::string& text) {
  keptBlocks.emplace_back(resultsFolder + ResultsFiles::landmark(landmark), text);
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

bool ResultsRecorder::canCreateFileFor(const std::string& landmark, std::string& error) const {
  const std::string path = resultsFolder + ResultsFiles::landmark(landmark);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}
