#pragma once
// Routes for the description and picture fixtures (fixtures/media/) that a file alone cannot
// answer: item pages and description documents that name the world's own address, whose port
// differs per run, and a picture host that fails once before it serves the picture.
#include <string>

#include "world/test_world.h"

namespace pelgrane::world {

// The paths answered from fixtures/media/templates/ (request path and query mapped to a file
// as for every fixture), with each "{{host}}" replaced by the world's HTTP host.
inline constexpr const char* kMediaTemplatePaths[] = {"/media/item/item.htm", "/media/desc/tmall.htm",
                                                      "/cache/wdesc/5.0", "/cache/mdesc/5.0"};

// The picture that fails once: the first request gets media/pic/blank.gif, every later one
// media/pic/a.jpg.
inline constexpr const char* kFlakyPicturePath = "/media/pic/flaky.jpg";

// Installs the routes on `world`; `fixturesDir` is the fixture folder of the repository.
void AddMediaRoutes(TestWorld& world, const std::string& fixturesDir);

}  // namespace pelgrane::world
