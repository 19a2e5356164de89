#include "results/results_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Creates the folder at path unless there is one; else says why there is
// none, naming what is in its place.
std::string whyNoFolderAt(std::string path) {
  while (path.size() > 1 && path.back() == separator) path.pop_back();
  if (::mkdir(path.c_str(), 0777) == 0) return "";
  const int error = errno;
  struct stat status {};
  if (error == EEXIST && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return "";
  if (error != EEXIST) return std::strerror(error);
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0) {
    return path + " is a symbolic link to nothing (" + std::strerror(errno) + ")";
  }
  return path + " is a file, not a folder";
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
  for (const std::string& folder : {baseFolder, resultsFolder}) {
    folderError = whyNoFolderAt(folder);
    if (!folderError.empty()) return;
  }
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

