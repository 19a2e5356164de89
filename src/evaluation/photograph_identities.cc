/*
 * Reads every image to its end for a byte count and a CRC-32, files both under the relative path
 * that the journal's listing uses, and compares two such maps to name the first photograph that
 * differs. A failed read is recorded as a value in the map, not thrown, so one bad image does not
 * stop the rest.
 */
#include "evaluation/photograph_identities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "evaluation/session_replay.h"
#include "results/text_excerpt.h"

namespace {

constexpr const char* unreadable = "unreadable";
constexpr std::size_t chunkBytes = 1 << 20;

// O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, before fstat can turn it
// away.
PhotographIdentity identityOf(const std::string& path) {
  // Only a regular file has an end to read to (a link to a device may not).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {0, unreadable};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {0, unreadable};
  }
  std::vector<unsigned char> chunk(chunkBytes);
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t bytes = 0;
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return {bytes, unreadable};
    }
    if (n == 0) break;
    crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
    bytes += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  // "crc32:", eight hex digits and the terminating null take 15 of the 16 bytes.
  char hash[16];
  std::snprintf(hash, sizeof hash, "crc32:%08lx", static_cast<unsigned long>(crc));
  return {bytes, hash};
}

std::string described(const PhotographIdentity& identity) {
  return std::to_string(identity.bytes) + " bytes, " + identity.contentHash;
}

}  // namespace

PhotographIdentities identifyPhotographs(const LandmarkMap& imageFiles, const std::string& folder) {
  const JournalListing listing = listingOf(imageFiles, folder);
  PhotographIdentities identities;
  for (const auto& [landmark, paths] : imageFiles) {
    const std::vector<std::string>& relative = listing.at(landmark);
    // The listing keeps the order and number of paths, so relative[i] names the same image as
    // paths[i].
    for (std::size_t i = 0; i < paths.size(); ++i) identities[relative[i]] = identityOf(paths[i]);
  }
  return identities;
}

std::string changedPhotograph(const PhotographIdentities& then, const PhotographIdentities& now) {
  for (const auto& [image, identity] : then) {
    const auto current = now.find(image);
    // An image absent from now does not count as changed, and one found only in now is not looked
    // at.
    if (current == now.end() || current->second == identity) continue;
    return "the photograph " + printableExcerpt(image) + " has changed since the session began (" +
           described(identity) + " then, " + described(current->second) +
           " now): its earlier answers would be mixed with answers on another picture";
  }
  return "";
}
