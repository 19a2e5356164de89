/*
 * Compresses text in memory with zlib into a gzip stream, in one pass over a buffer sized
 * beforehand, and tells by its ending whether a path names a gzip file.
 */
#include "results/gzip_text.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// deflate's window of 2^15 bytes, plus 16 for a gzip header and trailer.
constexpr int gzipWindowBits = 15 + 16;
constexpr int memoryLevel = 8;

}  // namespace

std::string gzipped(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, memoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("cannot start gzip compression");
  }
  // deflateBound is the most the output can take, so one deflate call with Z_FINISH can end the
  // stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("gzip compression did not finish");
  return out;
}

bool namesGzipFile(const std::string& path) {
  constexpr const char* extension = ".gz";
  // A bare ".gz" does not count: something must stand before the extension.
  return path.size() > 3 && path.compare(path.size() - 3, 3, extension) == 0;
}
