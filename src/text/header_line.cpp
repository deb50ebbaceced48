/*
 * Joins a name and a value into one header line; only the value is filtered, the name is copied as
 * given.
 */
#include "text/header_line.h"

namespace pelgrane::text {

std::string HeaderValue(std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  for (const char c : value) {
    if (c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

std::string HeaderLine(std::string_view name, std::string_view value) {
  return std::string(name) + ": " + HeaderValue(value) + "\r\n";
}

}  // namespace pelgrane::text
