#include "app/session_preparation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/image_file.h"
#include "results/results_files.h"
#include "results/text_excerpt.h"

namespace {

// Whether a server listens on the unix socket at path; abstract when the
// path starts with a NUL, as X servers also listen.
bool answersAt(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

bool displayIsThere(std::string& why) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    why = "DISPLAY is not set";
    return false;
  }
  // ":N" and ":N.S" are the local server N, at /tmp/.X11-unix/XN.
  const std::string name = display;
  if (name[0] != ':') return true;
  const std::string number = name.substr(1, name.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    why = "DISPLAY=" + name + " names no display";
    return false;
  }
  const std::string socket = "/tmp/.X11-unix/X" + number;
  if (answersAt(socket) || answersAt(std::string(1, '\0') + socket)) return true;
  why = "no X server answers at DISPLAY=" + name;
  return false;
}

namespace {

bool holdsLineBreak(const std::string& name) { return name.find_first_of("\n\r") != std::string::npos; }

// The first name of the landmark or its images that a landmark file cannot
// hold: its lines are its records, so a line break would split one.
std::string nameOutsideTheFormat(const std::string& landmark, const std::vector<std::string>& paths) {
  if (holdsLineBreak(landmark)) {
    return "the landmark \"" + printableExcerpt(landmark) +
           "\" has a line break in its name, which its results file cannot hold: rename its folder";
  }
  for (const std::string& name : imageNamesFromPaths(paths)) {
    if (holdsLineBreak(name)) {
      return "the image \"" + printableExcerpt(name) + "\" of landmark " + printableExcerpt(landmark) +
             " has a line break in its name, which the landmark file cannot hold: rename the image";
    }
  }
  return "";
}

// A file made to show that a landmark's file can be created, and removed
// again once every landmark has one.
struct TrialFile {
  std::string landmark;
  std::string path;
  dev_t device;
  ino_t inode;
};

// The landmark of trials whose file is the one at path.
const TrialFile* trialAt(const std::vector<TrialFile>& trials, const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return nullptr;
  for (const TrialFile& trial : trials) {
    if (trial.device == status.st_dev && trial.inode == status.st_ino) return &trial;
  }
  return nullptr;
}

}  // namespace

bool landmarkFilesCanBeMade(const ResultsRecorder& recorder, const LandmarkMap& imageFiles, std::string& error) {
  error.clear();
  for (const auto& [landmark, paths] : imageFiles) {
    error = nameOutsideTheFormat(landmark, paths);
    if (!error.empty()) return false;
  }
  // Every file is made beside the others, so that two names the results
  // folder's file system takes for one (Tower and tower where it ignores
  // case) meet here rather than in one file.
  std::vector<TrialFile> trials;
  for (const auto& entry : imageFiles) {
    const std::string path = recorder.resultsFolder + ResultsFiles::landmark(entry.first);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const int openError = errno;
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0) trials.push_back({entry.first, path, status.st_dev, status.st_ino});
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    const TrialFile* other = openError == EEXIST ? trialAt(trials, path) : nullptr;
    error = other ? "the landmarks " + printableExcerpt(other->landmark) + " and " + printableExcerpt(entry.first) +
                        " would share one results file, " + printableExcerpt(path) +
                        ", on the file system of the results folder (it does not tell their names apart): "
                        "rename one of their folders"
                  : "cannot create " + path + ": " + std::strerror(openError);
    break;
  }
  for (const TrialFile& trial : trials) ::unlink(trial.path.c_str());
  return error.empty();
}
