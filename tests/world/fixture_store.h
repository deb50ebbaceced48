#pragma once
// Maps a request path (and query) to a file of the fixtures folder; see tests/world/README.md.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelgrane::world {

struct FixtureAnswer {
  std::string file;  // the fixture file that answered
  int status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // from the ".headers" side file, in order
  std::string body;
};

class FixtureStore {
 public:
  explicit FixtureStore(std::string folder);

  // The answer for a decoded path ("/item.htm") and a raw query ("id=1&x=2", may be empty);
  // nothing when no fixture file matches or the path tries to leave the folder.
  std::optional<FixtureAnswer> Find(std::string_view path, std::string_view query) const;

  // Candidate file names relative to the folder, most specific first.
  static std::vector<std::string> CandidateNames(std::string_view path, std::string_view query);
  // Content type chosen by the extension of the request path.
  static std::string ContentTypeFor(std::string_view path);

 private:
  std::string folder_;
};

}  // namespace pelgrane::world
