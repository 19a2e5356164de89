#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

// A decompression bomb: a real PNG whose few hundred kilobytes decode to a
// huge black picture.

inline std::string bigEndian32(std::uint32_t value) {
  return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                     static_cast<char>(value)};
}

inline void appendPngChunk(std::string& png, const char* type, const std::string& data) {
  const std::string typed = type + data;
  png += bigEndian32(static_cast<std::uint32_t>(data.size())) + typed +
         bigEndian32(static_cast<std::uint32_t>(
             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A real PNG of side x side black grey pixels, a few hundred kilobytes that
// decode to side x side bytes.
inline std::string blackPng(std::uint32_t side) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header = bigEndian32(side) + bigEndian32(side);  // width, height
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  appendPngChunk(png, "IHDR", header);

  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE);
  const std::vector<Bytef> row(side + 1, 0);  // filter byte and pixels
  std::string compressed;
  std::vector<Bytef> out(1 << 16);
  for (std::uint32_t y = 0; y <= side; ++y) {
    stream.next_in = const_cast<Bytef*>(row.data());
    stream.avail_in = y < side ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < side ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  appendPngChunk(png, "IDAT", compressed);
  appendPngChunk(png, "IEND", "");
  return png;
}

