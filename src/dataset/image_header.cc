/*
 * Reads the pixel size a PNG or JPEG announces by looking only at its leading bytes. The signature
 * picks the format, and the stream is then handed on just past it, so the PNG and JPEG readers
 * depend on that position. A short read, an unknown signature or an unexpected byte ends in an
 * empty result.
 */
#include "dataset/image_header.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

constexpr unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The first byte is the most significant: 0x0f 0xa0 gives 15 * 256 + 160 = 4000. At most four
// bytes fit the result.
std::uint32_t bigEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

bool readBytes(std::istream& in, unsigned char* bytes, std::streamsize count) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes), count));
}

std::optional<cv::Size2l> pngSize(std::istream& in) {
  // Chunk length, "IHDR", width, height.
  unsigned char header[16];
  if (!readBytes(in, header, sizeof header) || std::memcmp(header + 4, "IHDR", 4) != 0) return std::nullopt;
  return cv::Size2l(bigEndian(header + 8, 4), bigEndian(header + 12, 4));
}

bool isStartOfFrame(unsigned char marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<cv::Size2l> jpegSize(std::istream& in) {
  for (;;) {
    unsigned char byte = 0;
    if (!readBytes(in, &byte, 1) || byte != 0xff) return std::nullopt;
    unsigned char marker = 0xff;
    while (marker == 0xff) {  // fill bytes may precede a marker
      if (!readBytes(in, &marker, 1)) return std::nullopt;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length follows
    if (marker == 0xd9 || marker == 0xda) return std::nullopt;           // image data before any frame
    unsigned char length[2];
    if (!readBytes(in, length, 2) || bigEndian(length, 2) < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      // Precision, height, width.
      unsigned char frame[5];
      if (!readBytes(in, frame, sizeof frame)) return std::nullopt;
      return cv::Size2l(bigEndian(frame + 3, 2), bigEndian(frame + 1, 2));
    }
    // The length counts its own two bytes, already read: a length of 16 leaves 14 to skip before
    // the next marker.
    if (!in.seekg(bigEndian(length, 2) - 2, std::ios::cur)) return std::nullopt;
  }
}

}  // namespace

std::optional<cv::Size2l> imageSizeFromHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char start[sizeof pngSignature];
  // Two bytes suffice to tell a JPEG; the other six are read only for the PNG comparison. A file
  // that cannot be opened fails here too.
  if (!readBytes(in, start, 2)) return std::nullopt;
  if (start[0] == 0xff && start[1] == 0xd8) return jpegSize(in);
  if (!readBytes(in, start + 2, sizeof pngSignature - 2) || std::memcmp(start, pngSignature, sizeof start) != 0) {
    return std::nullopt;
  }
  return pngSize(in);
}
