#include "results/file_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The process that holds a flock on the file fd: the first granted FLOCK
// line of /proc/locks on its device and inode, e.g.
//   "3: FLOCK  ADVISORY  WRITE 4242 08:01:1311 0 EOF"
// (waiting locks read "3: -> FLOCK ..."). 0 when none is found.
long lockHolder(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return 0;
  std::ostringstream idText;
  idText << std::hex;
  idText.fill('0');
  idText.width(2);
  idText << major(status.st_dev) << ':';
  idText.width(2);
  idText << minor(status.st_dev) << ':' << std::dec << status.st_ino;
  const std::string id = idText.str();

  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, type, advisory, access, fileId;
    long pid = 0;
    if (fields >> number >> type >> advisory >> access >> pid >> fileId && type == "FLOCK" && fileId == id) {
      return pid;
    }
  }
  return 0;
}

}  // namespace

bool lockExclusively(int fd, const std::string& path, std::string& error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) {
    error = "cannot lock " + path + ": " + std::strerror(errno);
    return false;
  }
  const long holder = lockHolder(fd);
  error = path + " is in use by " + (holder > 0 ? "process " + std::to_string(holder) : "another process") +
          ": one session at a time may write to a results folder";
  return false;
}
