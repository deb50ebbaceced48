#pragma once
// The marketplace's login page in the test world: a form whose POST sets the session cookie
// (HttpOnly) and the login cookies on the world's host, passes through a second site
// ("localhost", the same server under another name) that sets a cookie of its own, and lands on
// a page saying the user is logged in. Everything stays on the login path, which an
// interstitial never turns away.
#include <string>

#include "world/test_world.h"

namespace pelgrane::world {

struct WorldLogin {
  std::string sessionName = "cookie2";
  std::string sessionValue = "session-7f3a9c";
  std::string otherSiteCookie = "othersite=kept-apart";  // set on localhost, not the marketplace
};

// The login page's address on the world's plain-HTTP port.
std::string LoginPageAddress(const TestWorld& world);

// Routes the login page and its form. The form's fields: "TPL_username", "TPL_password" and
// the button "#submit-login"; any name and password log in.
void ServeLoginPage(TestWorld& world, const WorldLogin& login = {});

}  // namespace pelgrane::world
