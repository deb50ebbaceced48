#include "world/login_page.h"

namespace pelgrane::world {

namespace {

// The form's action is written out here, so it has to stay equal to kWorldLoginPath for the POST
// to reach its route.
constexpr const char* kLoginForm =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>淘宝网 - 登录</title></head><body>"
    "<form id=\"login-form\" method=\"post\" action=\"/member/login.jhtml\">"
    "<input id=\"username\" name=\"TPL_username\"><input id=\"password\" type=\"password\" name=\"TPL_password\">"
    "<button id=\"submit-login\" type=\"submit\">登录</button></form></body></html>";

}  // namespace

std::string LoginPageAddress(const TestWorld& world) { return "http://" + world.HttpHost() + kWorldLoginPath; }

void ServeLoginPage(TestWorld& world, const WorldLogin& login) {
  const int port = world.HttpPort();
  world.Route("GET", kWorldLoginPath, [login, port](const httplib::Request& request, httplib::Response& response) {
    const std::string step = request.has_param("step") ? request.get_param_value("step") : "";
    if (step == "other-site") {
      response.set_header("Set-Cookie", login.otherSiteCookie + "; Path=/; Max-Age=86400");
      response.status = 302;
      // The address is absolute because a relative one would keep the browser on localhost.
      response.set_header("Location", "http://127.0.0.1:" + std::to_string(port) + kWorldLoginPath + "?step=done");
      return;
    }
    if (step == "done") {
      response.set_content(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>我的淘宝</title></head>"
          "<body id=\"logged-in\">已登录</body></html>",
          "text/html; charset=utf-8");
      return;
    }
    response.set_content(kLoginForm, "text/html; charset=utf-8");
  });
  world.Route("POST", kWorldLoginPath, [login, port](const httplib::Request& request, httplib::Response& response) {
    // A missing or empty user name shows the form again without setting cookies; the password is
    // not looked at.
    if (!request.has_param("TPL_username") || request.get_param_value("TPL_username").empty()) {
      response.set_content(kLoginForm, "text/html; charset=utf-8");
      return;
    }
    // The session lasts the browser's session; the nickname and user number a day.
    response.headers.emplace("Set-Cookie", login.sessionName + "=" + login.sessionValue + "; Path=/; HttpOnly");
    response.headers.emplace("Set-Cookie", "unb=2200001234; Path=/; Max-Age=86400; HttpOnly");
    response.headers.emplace("Set-Cookie",
                             "_nk_=" + request.get_param_value("TPL_username") + "; Path=/; Max-Age=86400");
    response.status = 302;
    // Browsers keep cookies per host name, so localhost counts as a second site although the
    // server is the same.
    response.set_header("Location", "http://localhost:" + std::to_string(port) + kWorldLoginPath + "?step=other-site");
  });
}

}  // namespace pelgrane::world
