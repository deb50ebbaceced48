/*
 * Drives a running Chromium over its DevTools port, opening a new connection for each operation.
 * WaitForLoginForm comes first: it stores the port, the browser's own path and the id of the login
 * page, which LogIn and CloseWindow then rely on. Commands about the set of pages go to the
 * browser's path, scripts to a page path built from the id.
 */
#include "login/browser_user.h"

#include <sys/stat.h>

#include <boost/json.hpp>
#include <fstream>
#include <thread>

#include "login/devtools_connection.h"
#include "login/devtools_port.h"
#include "platform/browser_program.h"

namespace pelgrane::testing {

namespace json = boost::json;
using login::DevToolsConnection;

namespace {

constexpr std::chrono::milliseconds kCall{5000};

// Returns whether the call was answered, not what the script found. That goes to `value`, which
// becomes null when the answer carries none, as for undefined.
bool Evaluate(int port, const std::string& pageId, const std::string& expression, json::value* value = nullptr) {
  DevToolsConnection page;
  if (!page.Open(port, "/devtools/page/" + pageId, kCall).empty()) return false;
  const login::DevToolsAnswer answer =
      page.Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, kCall);
  if (!answer.ok) return false;
  if (value != nullptr) {
    const json::value* result = answer.result.as_object().if_contains("result");
    const json::value* inner =
        result != nullptr && result->is_object() ? result->as_object().if_contains("value") : nullptr;
    *value = inner != nullptr ? *inner : json::value();
  }
  return true;
}

}  // namespace

std::filesystem::path WriteHeadlessBrowserWrapper(const std::filesystem::path& folder) {
  const std::filesystem::path chromium = platform::FindChromiumBrowser();
  if (chromium.empty()) return {};
  const std::filesystem::path wrapper = folder / "headless-browser";
  // The start is noted before exec, one line each, for BrowserStarts to count. exec puts Chromium
  // in the shell's place, so the started process is the browser itself, and the quoted "$@" keeps
  // an argument with spaces in one piece.
  std::ofstream(wrapper) << "#!/bin/sh\necho started >> '" << (folder / "starts").string() << "'\nexec '"
                         << chromium.string() << "' --headless=new --no-sandbox \"$@\"\n";
  ::chmod(wrapper.c_str(), 0755);
  return wrapper;
}

// Before the first start there is no file: getline fails at once and the count stays 0.
int BrowserStarts(const std::filesystem::path& folder) {
  std::ifstream file(folder / "starts");
  int count = 0;
  for (std::string line; std::getline(file, line);) ++count;
  return count;
}

BrowserUser::BrowserUser(std::filesystem::path profileFolder) : profileFolder_(std::move(profileFolder)) {}

std::string BrowserUser::PageTarget() {
  DevToolsConnection browser;
  if (!browser.Open(port_, browserPath_, kCall).empty()) return {};
  const login::DevToolsAnswer answer = browser.Call("Target.getTargets", {}, kCall);
  if (!answer.ok) return {};
  for (const json::value& info : answer.result.as_object().at("targetInfos").as_array()) {
    const json::object& target = info.as_object();
    if (target.at("type").as_string() == "page" &&
        std::string(target.at("url").as_string()).find("login.jhtml") != std::string::npos) {
      return std::string(target.at("targetId").as_string());
    }
  }
  return {};
}

bool BrowserUser::WaitForLoginForm(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The limit is checked only between rounds, so a round begun just before it still runs to its
  // end and can return true.
  while (std::chrono::steady_clock::now() < deadline) {
    const login::DevToolsPort active = login::ReadDevToolsPort(profileFolder_);
    if (active.port != 0) {
      port_ = active.port;
      browserPath_ = active.path;
      pageId_ = PageTarget();
      json::value shown;
      // A page can be listed before its form is in the document, so the button is asked for as
      // well.
      if (!pageId_.empty() && Evaluate(port_, pageId_, "document.querySelector('#submit-login') !== null", &shown) &&
          shown.is_bool() && shown.as_bool()) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool BrowserUser::LogIn(const std::string& name) {
  return Evaluate(port_, pageId_,
                  "document.querySelector('#username').value = '" + name +
                      "'; document.querySelector('#password').value = 'secret';"
                      " document.querySelector('#submit-login').click(); true");
}

bool BrowserUser::CloseWindow() {
  DevToolsConnection browser;
  if (!browser.Open(port_, browserPath_, kCall).empty()) return false;
  const login::DevToolsAnswer answer = browser.Call("Target.getTargets", {}, kCall);
  if (!answer.ok) return false;
  bool closed = true;
  for (const json::value& info : answer.result.as_object().at("targetInfos").as_array()) {
    const json::object& target = info.as_object();
    if (target.at("type").as_string() != "page") continue;
    // The call stands before && so that one refused page does not leave the others open. With no
    // page at all the result is true.
    closed = browser.Call("Target.closeTarget", {{"targetId", target.at("targetId")}}, kCall).ok && closed;
  }
  return closed;
}

}  // namespace pelgrane::testing
