#include "app/session_preparation.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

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

bool landmarkFilesCanBeMade(const ResultsRecorder& recorder, const LandmarkMap& imageFiles, std::string& error) {
  for (const auto& entry : imageFiles) {
    if (!recorder.canCreateFileFor(entry.first, error)) return false;
  }
  return true;
}
