#pragma once
// The payloads of the world's misbehaviours.
#include <string>

namespace pelgrane::world {

// gzip file inflating to kGzipBombInflatedSize zero bytes; built once, then shared.
const std::string& GzipBombBody();
// Starts like a ZIP archive (local file header of "data.txt") but is cut off and has no central directory.
std::string BrokenZipBody();
// The HTML page a picture host sends instead of a picture it does not have.
std::string Html404Body();
// "X-Pelgrane-Filler-NN: ..." lines, each ended by CR LF, at least kHugeHeadersSize bytes together.
std::string HugeHeaderLines();

}  // namespace pelgrane::world
