/*
 * Builds the broken, oversized and odd answers the test world can give. Archives are put together
 * byte by byte, with zlib used just for deflating and checksums, so that each header field can be
 * chosen. The three large bodies are built on first use and kept in function-local statics, which
 * are returned by reference; the small ones are built anew on each call.
 */
#include "world/misbehaviour_bodies.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "world/test_world.h"

namespace pelgrane::world {
namespace {

constexpr std::size_t kBombChunk = 1 << 20;

// Shifting makes the result independent of the host's byte order: 4096 becomes 00 10 00 00. Bits
// above the lowest 32 are dropped.
void AppendLittleEndian32(std::string& out, uLong value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Deflating 256 MiB takes seconds, so one 1 MiB chunk is deflated after a full flush (which makes
// its compressed form independent of what came before) and that piece is repeated.
std::string MakeGzipBomb() {
  // The body is assembled from whole chunks, so a remainder would be missing from the data while
  // the trailer still counted it.
  static_assert(kGzipBombInflatedSize % kBombChunk == 0);
  z_stream z{};
  // Negative window bits give raw deflate without header or trailer. Both are written by hand
  // below, because the checksum and length must cover repeated chunks that zlib never sees.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("test world: deflateInit2 failed");
  }
  std::vector<unsigned char> zeros(kBombChunk, 0);
  std::vector<unsigned char> out(kBombChunk);
  const auto deflateChunk = [&](std::size_t size, int flush) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(size);
    std::string piece;
    // A completely filled output buffer can mean that more is pending, so deflate is called again
    // until it leaves room.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      piece.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in != 0);
    return piece;
  };
  const std::string first = deflateChunk(kBombChunk, Z_FULL_FLUSH);
  const std::string repeated = deflateChunk(kBombChunk, Z_FULL_FLUSH);
  // No input is left here; this piece just ends the deflate stream, so it must come after all the
  // repeats.
  const std::string last = deflateChunk(0, Z_FINISH);
  deflateEnd(&z);

  const uLong chunkCrc = crc32(crc32(0L, Z_NULL, 0), zeros.data(), static_cast<uInt>(kBombChunk));
  uLong crc = chunkCrc;
  std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);  // gzip header, no name, Unix
  gz += first;
  // Starts at 1 because the first chunk is already in place.
  for (std::size_t i = 1; i < kGzipBombInflatedSize / kBombChunk; ++i) {
    gz += repeated;
    // Works out the checksum of the joined data from the two checksums and the length of the
    // second part, which saves a pass over the full inflated data.
    crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(kBombChunk));
  }
  gz += last;
  // The gzip trailer is the checksum followed by the inflated length modulo 2^32, in this order.
  AppendLittleEndian32(gz, crc);
  AppendLittleEndian32(gz, static_cast<uLong>(kGzipBombInflatedSize & 0xFFFFFFFFu));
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
  zip += std::string("\xde\xad\xbe\xef", 4);  // CRC-32
  // The explicit length is needed wherever a literal holds NUL bytes; without it the string would
  // stop at the first one.
  zip += std::string("\x00\x10\x00\x00", 4);  // compressed size 4096
  zip += std::string("\x00\x40\x00\x00", 4);  // uncompressed size 16384
  zip += std::string("\x08\x00\x00\x00", 4);  // name length 8, extra length 0
  zip += "data.txt";
  // The first byte, FF, has its low three bits set, which announces a final block of the reserved
  // type 3, so inflating fails at once.
  zip += "\xff\xfe\xfd this is not deflate data";
  return zip;
}

std::string Html404Body() {
  return "<!DOCTYPE html>\r\n<html><head><title>404 Not Found</title></head>\r\n"
         "<body><h1>404 Not Found</h1><p>The requested picture was not found on this server.</p></body></html>\r\n";
}

// 429 has its own wording; any other status is followed by "Forbidden", so 403 gives "403
// Forbidden".
std::string RefusalBody(int status) {
  const std::string title = status == 429 ? "429 Too Many Requests" : std::to_string(status) + " Forbidden";
  return "<!DOCTYPE html>\r\n<html><head><title>" + title + "</title></head>\r\n<body><h1>" + title +
         "</h1></body></html>\r\n";
}

std::string HugeHeaderLines() {
  std::string lines;
  const std::string filler(110, 'x');
  // The size is tested before a line is added, so the result reaches kHugeHeadersSize and passes
  // it by less than one line. The counter keeps the header names distinct.
  for (int i = 1; lines.size() < kHugeHeadersSize; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "X-Pelgrane-Filler-%02d: ", i);
    lines += name;
    lines += filler;
    lines += "\r\n";
  }
  return lines;
}

const std::string& HugeBody() {
  static const std::string body = [] {
    std::string page = "<html><head><title>huge</title></head><body>";
    const std::string tail = "</body></html>";
    // Leaves room for the tail, so the finished page is exactly kHugeBodySize bytes.
    page.resize(kHugeBodySize - tail.size(), 'x');
    return page + tail;
  }();
  return body;
}

namespace {

void AppendLittleEndian16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

// Unlike BrokenZipBody, this archive is complete, with a matching checksum, a central directory
// and an end record, so a reader can get as far as the member's name.
std::string ClimbingZipBody() {
  const std::string name = kClimbingMemberName;
  const std::string data = "climbed out of the folder\r\n";
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  // Local header: signature, version 10, flags 0, stored, time/date 0, CRC, sizes, name length.
  std::string local("PK\x03\x04\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14);
  AppendLittleEndian32(local, crc);
  // The size is written twice because a stored member has equal compressed and uncompressed sizes.
  AppendLittleEndian32(local, static_cast<uLong>(data.size()));
  AppendLittleEndian32(local, static_cast<uLong>(data.size()));
  AppendLittleEndian16(local, static_cast<unsigned>(name.size()));
  AppendLittleEndian16(local, 0);
  local += name + data;
  // Central directory entry for the member at offset 0, then the end record.
  std::string central("PK\x01\x02\x14\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  AppendLittleEndian32(central, crc);
  AppendLittleEndian32(central, static_cast<uLong>(data.size()));
  AppendLittleEndian32(central, static_cast<uLong>(data.size()));
  AppendLittleEndian16(central, static_cast<unsigned>(name.size()));
  central += std::string(12, '\0');  // extra, comment, disk, attributes
  AppendLittleEndian32(central, 0);  // local header offset
  central += name;
  std::string end("PK\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00", 12);
  // The end record takes the directory's size and then its offset, which equals the length of the
  // local part because the directory follows it directly.
  AppendLittleEndian32(end, static_cast<uLong>(central.size()));
  AppendLittleEndian32(end, static_cast<uLong>(local.size()));
  AppendLittleEndian16(end, 0);
  return local + central + end;
}

std::string BadBytesBody() {
  // Joined in as a string of its own, since a NUL inside a literal would cut off the rest. The
  // other bytes break UTF-8 in several ways: C3 28 lacks a continuation byte, and F0 9F 98 is a
  // four-byte sequence cut after three.
  const std::string nul(1, '\0');
  return "<html><head><meta charset=\"utf-8\"><title>\xFF\xFE" + nul + "\xC3\x28\xE4\xB8</title>" + "\"title\":\"\x80" +
         nul + "\xED\xA0\x80\" \"region\" value=\"\xD6" + nul + "\" " + "\"sendCity\":\"\xF0\x9F\x98\" \"stock\":\"" +
         nul + "1\" data-catid=\"" + nul + "\" " + "<img src=\"http://127.0.0.1:1/\xFF" + nul +
         ".jpg\"></head><body>\xA1\x40\xA1\x7F" + nul + "</body></html>\xB1";
}

const std::string& BacktrackBaitBody() {
  static const std::string body = [] {
    // Title, table and skuMap openings repeat while their closing parts never come, so a pattern
    // that searches from each opening to its end scans the rest of the page again and again.
    const std::string piece =
        "<title><img src=\"<a href=\"\"title\":\"\"reservePrice\":\"skuMap\":{\";\""
        "<table<div "
        "data-catid=\"\"wholeSibUrl\":\"//\"props\":[{\"name\":\"";
    std::string page = "<html><body>";
    while (page.size() < (1u << 20)) page += piece + std::string(64, ' ') + piece + std::string(64, 'a');
    return page;
  }();
  return body;
}

}  // namespace pelgrane::world
