#pragma once
// The requests the item stages make, as injected callables: the engine wires them to the
// network layer, tests to recorded answers. Each returns the response bytes, empty on any
// failure (absence is empty text; nothing throws).
#include <functional>
#include <string>

namespace pelgrane::engine {

struct ItemFetchers {
  // Page request GET with extra header lines (each ended by CR LF; may be empty), 60 s.
  std::function<std::string(const std::string& address, const std::string& headerText)> pageGet;
  // Service request GET with its defaults (90 s, no cookies given).
  std::function<std::string(const std::string& address)> serviceGet;
  // Service request POST of a form body.
  std::function<std::string(const std::string& address, const std::string& body)> servicePost;
};

}  // namespace pelgrane::engine
