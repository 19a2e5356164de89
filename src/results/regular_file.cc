/*
 * Opens and reads regular files only, and writes text through to the disk. openRegularFile checks
 * the type before opening and again on the descriptor, and readRegularFile goes through it;
 * writeAllAndSync takes a descriptor that is already open and leaves it open.
 */
#include "results/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What is in the place of a file, when it is not one.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

std::string notAFile(const std::string& path, mode_t mode) {
  return path + " is " + kindOf(mode) + ", not a regular file";
}

}  // namespace

int openRegularFile(const std::string& path, int flags, std::string& error) {
  struct stat status {};
  // A failing stat is no refusal: a missing file goes on to open, which creates it when flags hold
  // O_CREAT and otherwise reports why.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    error = notAFile(path, status.st_mode);
    return -1;
  }
  // Non-blocking, so that a pipe put there after the check cannot hold the
  // open; the check after it settles what was opened.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &status) != 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    error = notAFile(path, status.st_mode);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool readRegularFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = openRegularFile(path, O_RDONLY, error);
  if (fd < 0) return false;
  // An open that fails leaves text as it was; a read that fails later leaves the part read so far.
  text.clear();
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

int writeAllAndSync(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Nothing written and no errno could repeat this loop for ever, so it counts as a full disk.
    if (n == 0) return ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}
