#include "results/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "results/regular_file.h"

namespace {

// Links followed before a path is taken for a loop, as the kernel does.
constexpr int maxLinks = 40;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Where text goes for a path, once its links are followed.
struct Destination {
  std::string path;       // the file itself
  int descriptor = -1;    // a descriptor of this process to write to instead
  bool direct = false;    // written in place: a pipe, a device, a descriptor
  bool exists = false;
  mode_t mode = 0;
  std::string refusal;    // why nothing is written; empty when it may be
};

// The descriptor number of /dev/fd/N or /proc/self/fd/N, else -1.
int descriptorNamed(const std::string& path) {
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(prefix);
    if (path.compare(0, length, prefix) != 0 || path.size() == length) continue;
    char* end = nullptr;
    const long number = std::strtol(path.c_str() + length, &end, 10);
    if (*end == '\0' && number >= 0) return static_cast<int>(number);
  }
  return -1;
}

Destination destinationOf(const std::string& path) {
  Destination destination;
  std::string current = path;
  for (int links = 0; links <= maxLinks; ++links) {
    destination.path = current;
    destination.descriptor = descriptorNamed(current);
    if (destination.descriptor >= 0) {
      destination.direct = true;
      return destination;
    }
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) destination.refusal = std::strerror(errno);
      return destination;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
      if (length < 0) {
        destination.refusal = std::strerror(errno);
        return destination;
      }
      target.resize(static_cast<std::size_t>(length));
      current = target.front() == '/' ? target : folderOf(current) + target;
      continue;
    }
    destination.exists = true;
    destination.mode = status.st_mode;
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
      destination.direct = true;
    } else if (S_ISDIR(status.st_mode)) {
      destination.refusal = "it is a folder";
    } else if (S_ISBLK(status.st_mode)) {
      destination.refusal = "it is a block device (a disk), which is not written over";
    } else if (S_ISSOCK(status.st_mode)) {
      destination.refusal = "it is a socket";
    } else if ((status.st_mode & 0222) == 0 || ::access(current.c_str(), W_OK) != 0) {
      destination.refusal = "it is read-only";
    }
    return destination;
  }
  destination.refusal = std::strerror(ELOOP);
  return destination;
}

// Writes text into the pipe, device or descriptor of destination.
int writeDirectly(const Destination& destination, const std::string& text) {
  const int fd = destination.descriptor >= 0 ? destination.descriptor
                                             : ::open(destination.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = writeAllAndSync(fd, text);
  // A pipe or a terminal has nothing to sync.
  if (error == EINVAL || error == EROFS || error == ENOTSUP) error = 0;
  if (destination.descriptor < 0) ::close(fd);
  return error;
}

// Writes text to a copy beside destination's file, of a name no other file
// has, and renames it over the file.
int replaceByCopy(const Destination& destination, const std::string& text) {
  const std::string& path = destination.path;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string copy = folderOf(path) + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  mode_t mode = destination.mode & 07777;
  if (!destination.exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = writeAllAndSync(fd, text);
  ::close(fd);
  if (error == 0 && std::rename(copy.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(copy.c_str());
    return error;
  }
  syncFolderOf(path);
  return 0;
}

}  // namespace

void syncFolderOf(const std::string& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool makeFolderOf(const std::string& path, std::string& error) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  const std::string folder = path.substr(0, slash);
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    error = "cannot create the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  syncFolderOf(folder);
  return true;
}

bool replaceFileDurably(const std::string& path, const std::string& text, std::string& error) {
  const Destination destination = destinationOf(path);
  if (!destination.refusal.empty()) {
    error = "cannot write " + path + ": " + destination.refusal;
    return false;
  }
  const int failure = destination.direct ? writeDirectly(destination, text) : replaceByCopy(destination, text);
  if (failure != 0) {
    error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}
