#include "world/misbehaviour_bodies.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "world/test_world.h"

namespace pelgrane::world {
namespace {

std::string MakeGzipBomb() {
  z_stream z{};
  // windowBits 15 + 16: a gzip wrapper, as a .gz file or a gzip-encoded answer carries.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("test world: deflateInit2 failed");
  }
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> out(1 << 16);
  std::string gz;
  std::size_t left = kGzipBombInflatedSize;
  int rc = Z_OK;
  do {
    const std::size_t take = std::min(left, zeros.size());
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(take);
    left -= take;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, flush);
      gz.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (left > 0);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("test world: gzip bomb incomplete");
  return gz;
}

}  // namespace

const std::string& GzipBombBody() {
  static const std::string body = MakeGzipBomb();
  return body;
}

std::string BrokenZipBody() {
  // Local file header: signature, version 20, flags 0, deflate, time/date, CRC, sizes claiming
  // 4096 compressed bytes of which only a few garbage bytes follow.
  std::string zip("PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00", 14);
  zip += std::string("\xde\xad\xbe\xef", 4);   // CRC-32
  zip += std::string("\x00\x10\x00\x00", 4);   // compressed size 4096
  zip += std::string("\x00\x40\x00\x00", 4);   // uncompressed size 16384
  zip += std::string("\x08\x00\x00\x00", 4);   // name length 8, extra length 0
  zip += "data.txt";
  zip += "\xff\xfe\xfd this is not deflate data";
  return zip;
}

std::string Html404Body() {
  return "<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head>\r\n"
         "<body><h1>404 Not Found</h1><p>The requested picture was not found on this server.</p></body></html>\r\n";
}

std::string HugeHeaderLines() {
  std::string lines;
  const std::string filler(110, 'x');
  for (int i = 1; lines.size() < kHugeHeadersSize; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "X-Pelgrane-Filler-%02d: ", i);
    lines += name;
    lines += filler;
    lines += "\r\n";
  }
  return lines;
}

}  // namespace pelgrane::world
