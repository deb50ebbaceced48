/*
 * Compresses a whole string with a single deflate call into a buffer sized beforehand, then trims
 * it to the bytes written.
 */
#include "world/gzip_body.h"

#include <zlib.h>

namespace pelgrane::world {

std::string Gzip(const std::string& plain) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, plain.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace pelgrane::world
