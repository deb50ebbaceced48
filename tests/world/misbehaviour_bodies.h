#pragma once
// The payloads of the world's misbehaviours.
#include <string>

namespace pelgrane::world {

// gzip file inflating to kGzipBombInflatedSize zero bytes; built once, then shared.
const std::string& GzipBombBody();
// Starts like a ZIP archive (local file header of "data.txt") but is cut off and has no central directory.
std::string BrokenZipBody();
// kHugeBodySize bytes of HTML; built once, then shared.
const std::string& HugeBody();
// A stored (uncompressed) ZIP with one member named kClimbingMemberName and a central directory.
std::string ClimbingZipBody();
// HTML with invalid UTF-8, lone GBK lead bytes (also at the very end) and NUL bytes in the
// places where the item stages look for their markers.
std::string BadBytesBody();
// About 1 MB of opening markers, quotes and tags that never close, for patterns that backtrack.
const std::string& BacktrackBaitBody();
// The HTML page a picture host sends instead of a picture it does not have.
std::string Html404Body();
// The page of a refusal by status (403, 429).
std::string RefusalBody(int status);
// "X-Pelgrane-Filler-NN: ..." lines, each ended by CR LF, at least kHugeHeadersSize bytes together.
std::string HugeHeaderLines();

}  // namespace pelgrane::world
