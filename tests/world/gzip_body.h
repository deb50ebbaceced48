#pragma once
// A gzip file of the given bytes, as the lookup service sends its answers; the world serves it
// and the stage tests hand it to the decompression the way it would arrive.
#include <string>

namespace pelgrane::world {

std::string Gzip(const std::string& plain);

}  // namespace pelgrane::world
