#pragma once
// Answers that come from neither a fixture nor a route: the built-in routes and the misbehaviours.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "world/test_world.h"
#include "world/world_connection.h"

namespace pelgrane::world {

inline constexpr const char* kRedirectTarget = "/_world/redirect-target";

// Answers the /_world/ routes; false for any other path. `echo` gives the request as received.
bool AnswerBuiltIn(const httplib::Request& req, httplib::Response& res, const std::function<std::string()>& echo);

// Answers with misbehaviour `m`, writing on `connection` itself where httplib could not misbehave
// enough. `fixtureBody` is the page the path would normally get. True when the client closed the
// connection while it was being held (NoAnswer, Trickle, TrickleBody).
bool AnswerMisbehaving(Misbehaviour m, const httplib::Request& req, httplib::Response& res, Connection& connection,
                       std::chrono::milliseconds trickleInterval, const std::optional<std::string>& fixtureBody);

}  // namespace pelgrane::world
