#pragma once
// Parsing of a request head exactly as it arrived on the wire (order, spelling and letter case kept).
#include <cstddef>
#include <string_view>

#include "world/test_world.h"

namespace pelgrane::world {

// Longest request head the world accepts before it stops reading and answers with what it has.
inline constexpr std::size_t kMaxRequestHead = 64 * 1024;

// Offset just past the empty line that ends the head ("\r\n\r\n", or "\n\n" from a sloppy client);
// std::string_view::npos while the head is incomplete.
std::size_t FindHeadEnd(std::string_view bytes);

// Fills method, target, version, headers and rawHead of `out` from a head (complete or cut short).
void ParseRequestHead(std::string_view head, RecordedRequest& out);

// The Content-Length the request declares; -1 when it has none or an unreadable one.
long long DeclaredContentLength(const RecordedRequest& request);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace pelgrane::world
