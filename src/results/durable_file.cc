#include "results/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "results/regular_file.h"

void syncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

std::string replacementCopyOf(const std::string& path) { return path + ".tmp"; }

bool replaceFileDurably(const std::string& path, const std::string& text, std::string& error) {
  const std::string copy = replacementCopyOf(path);
  const int fd = openRegularFile(copy, O_WRONLY | O_CREAT | O_TRUNC, error);
  if (fd < 0) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  const int writeError = writeAllAndSync(fd, text);
  ::close(fd);
  if (writeError != 0 || std::rename(copy.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(writeError != 0 ? writeError : errno);
    ::unlink(copy.c_str());
    return false;
  }
  syncFolderOf(path);
  return true;
}
