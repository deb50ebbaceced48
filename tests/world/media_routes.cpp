/*
 * Registers template routes, whose files name the world's own host, and one picture route whose
 * answer changes after its first request. The template handlers share one FixtureStore and read
 * their file on each request, while both pictures are read once, at registration.
 */
#include "world/media_routes.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>

#include "world/fixture_store.h"

namespace pelgrane::world {

namespace {

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The search resumes behind the inserted text, so a replacement containing the searched text is
// not expanded again. The searched text must not be empty, since that would match without end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

void AddMediaRoutes(TestWorld& world, const std::string& fixturesDir) {
  const auto templates = std::make_shared<FixtureStore>(fixturesDir + "/media/templates");
  const std::string host = world.HttpHost();
  for (const char* path : kMediaTemplatePaths) {
    world.Route("GET", path, [templates, host](const httplib::Request& req, httplib::Response& res) {
      // Find wants the query undecoded, so it is cut from the raw target.
      const std::size_t query = req.target.find('?');
      const std::string rawQuery = query == std::string::npos ? "" : req.target.substr(query + 1);
      const std::optional<FixtureAnswer> answer = templates->Find(req.path, rawQuery);
      if (!answer) {
        res.status = 404;
        res.set_content("no such template", "text/plain");
        return;
      }
      res.set_content(ReplaceAll(answer->body, "{{host}}", host), answer->contentType);
    });
  }

  const std::string blank = ReadBytes(fixturesDir + "/media/pic/blank.gif");
  const std::string picture = ReadBytes(fixturesDir + "/media/pic/a.jpg");
  // Shared and atomic because requests may be handled on several threads: exactly one of them sees
  // 0 and gets the blank picture.
  const auto served = std::make_shared<std::atomic<int>>(0);
  world.Route("GET", kFlakyPicturePath, [blank, picture, served](const httplib::Request&, httplib::Response& res) {
    res.set_content(served->fetch_add(1) == 0 ? blank : picture, "image/jpeg");
  });
}

}  // namespace pelgrane::world
