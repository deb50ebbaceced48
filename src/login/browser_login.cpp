/*
 * Carries out one login from start to end: launches the browser, waits for its debugging port,
 * polls its cookies, shuts it down and imports the matching ones. Run does this in order on the
 * calling thread, while other threads only set the two stop flags or read the port, all of them
 * atomic. Cookies reach the shared store in the last stage, so an exit before it leaves the store
 * as it was. The flags are not reset, so an object that was cancelled or finished stays that way.
 */
#include "login/browser_login.h"

#include <algorithm>
#include <thread>

#include "login/browser_cookies.h"
#include "login/devtools_connection.h"
#include "login/devtools_port.h"
#include "login/saved_login.h"
#include "net/cookie_store.h"
#include "platform/browser_program.h"
#include "platform/launched_program.h"
#include "platform/private_folder.h"
#include "platform/utf8_path.h"

namespace pelgrane::login {

namespace json = boost::json;

namespace {

// Limits each single exchange with the browser. It is also how long a Cancel may go unnoticed
// while one is under way.
constexpr std::chrono::milliseconds kCallLimit{5000};

void Sleep(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }

// Whether the browser still shows a page: a user closing its last window may leave the
// process running a moment, or for good on a system that keeps browsers in the background.
bool ShowsAPage(DevToolsConnection& connection) {
  const DevToolsAnswer answer = connection.Call("Target.getTargets", {}, kCallLimit);
  // Doubt counts as a page still showing: an error reply on a live connection, or a result of
  // another shape, lets the login go on. Only a lost connection or a target list without a "page"
  // entry gives false.
  if (!answer.ok) return !answer.connectionLost;
  const json::object* result = answer.result.if_object();
  const json::value* infos = result != nullptr ? result->if_contains("targetInfos") : nullptr;
  if (infos == nullptr || !infos->is_array()) return true;
  return std::any_of(infos->as_array().begin(), infos->as_array().end(), [](const json::value& info) {
    const json::value* type = info.is_object() ? info.as_object().if_contains("type") : nullptr;
    return type != nullptr && type->is_string() && type->as_string() == "page";
  });
}

LoginOutcome Outcome(LoginEnd end, std::string message) {
  LoginOutcome outcome;
  outcome.end = end;
  outcome.message = std::move(message);
  return outcome;
}

}  // namespace

LoginRequest LoginRequestFor(const app::DeploymentSettings& deployment) {
  LoginRequest request;
  // A configured program goes before the search. If the search finds nothing the path stays empty,
  // and Run turns that into NoBrowser.
  request.browser = deployment.browserProgram.empty() ? platform::FindChromiumBrowser()
                                                      : platform::PathFromUtf8(deployment.browserProgram);
  request.profileFolder = BrowserProfileFolder(deployment.programFolder);
  request.loginPageAddress = deployment.loginPageAddress;
  request.cookieNames = CookieNameList(deployment.loginCookieNames);
  // Bare hosts and full addresses may be mixed here, and settings left blank add nothing, since
  // MarketplaceDomains reduces each entry to its host and skips empty ones.
  request.domains = MarketplaceDomains(
      {deployment.taobaoItemHost, deployment.tmallDetailHost, deployment.stockDocumentHost, deployment.mobileDetailHost,
       deployment.topGatewayHost, deployment.openToolsHost, deployment.itemRelayHost, deployment.itemAddressPrefix,
       deployment.categoryLookupHost, deployment.makerServiceHost, deployment.loginPageAddress});
  return request;
}

std::string NoBrowserMessage() {
  return "没有找到 Edge、Chrome 或 Chromium 浏览器。请安装其中一种，或在程序文件夹的 deployment.ini 中 [login] 一节的 "
         "browserProgram 填写浏览器程序的完整路径。";
}

BrowserLogin::BrowserLogin(LoginRequest request) : request_(std::move(request)) {}

void BrowserLogin::Finish() { finish_ = true; }

void BrowserLogin::Cancel() { cancel_ = true; }

int BrowserLogin::DebuggingPort() const { return port_; }

LoginOutcome BrowserLogin::Run() {
  if (request_.browser.empty()) return Outcome(LoginEnd::NoBrowser, NoBrowserMessage());
  const std::string browserName = platform::Utf8FromPath(request_.browser);
  if (const std::string reason = platform::MakePrivateFolder(request_.profileFolder); !reason.empty()) {
    return Outcome(LoginEnd::BrowserFailed,
                   "无法建立浏览器资料文件夹 " + platform::Utf8FromPath(request_.profileFolder) + "：" + reason);
  }
  // A port file left by an earlier browser would point at nothing, or at someone else.
  std::error_code ignored;
  // Has to happen before the launch, or it could delete the file the new browser has just written.
  std::filesystem::remove(request_.profileFolder / "DevToolsActivePort", ignored);

  // Port 0 lets the browser choose a free port itself, which is why the port must then be read
  // from the profile folder.
  platform::LaunchedProgram browser(
      request_.browser,
      {"--user-data-dir=" + platform::Utf8FromPath(request_.profileFolder), "--remote-debugging-port=0",
       "--no-first-run", "--no-default-browser-check", request_.loginPageAddress});
  if (!browser.Started()) {
    return Outcome(LoginEnd::BrowserFailed, "无法启动浏览器 " + browserName + "：" + browser.Reason());
  }

  DevToolsConnection connection;
  // Tested only between attempts: one that begins just before the deadline may still use its full
  // kCallLimit, so the default 30 seconds can stretch to about 35.
  const auto startDeadline = std::chrono::steady_clock::now() + request_.startLimit;
  // Stays as it is when no usable port file turned up; a failed Open replaces it with its own
  // reason, so the message tells the two apart.
  std::string connectError = "no port";
  while (std::chrono::steady_clock::now() < startDeadline && !cancel_) {
    const DevToolsPort active = ReadDevToolsPort(request_.profileFolder);
    if (active.port != 0) {
      connectError = connection.Open(active.port, active.path, kCallLimit);
      if (connectError.empty()) {
        port_ = active.port;
        break;
      }
    }
    // Stops waiting as soon as the process is gone, instead of sitting out the rest of startLimit.
    if (!browser.Running()) break;
    Sleep(std::chrono::milliseconds(100));
  }
  if (cancel_) return Outcome(LoginEnd::Cancelled, "已取消登录。");
  if (!connection.IsOpen()) {
    // Chromium started on a profile already in use hands its page to the running process and exits
    // at once, so an early end gets a message of its own.
    const bool ended = !browser.Running();
    return Outcome(
        LoginEnd::BrowserFailed,
        ended ? "浏览器 " + browserName + " 启动后立即退出了；如果它已经在用同一个资料文件夹，请先关闭它再登录。"
              : "浏览器 " + browserName + " 没有打开调试端口（" + connectError + "）。");
  }

  // Holds the last successful read. When the user closes the browser, this is what is left to
  // judge the login by if no cookie names are set.
  std::vector<BrowserCookie> cookies;
  bool loggedIn = false;
  bool closed = false;
  while (!cancel_) {
    const DevToolsAnswer answer = connection.Call("Storage.getCookies", {}, kCallLimit);
    // Only a lost connection ends the loop here. An error reply on a live one is passed over, and
    // the next round asks again.
    if (!answer.ok && answer.connectionLost) {
      closed = true;
      break;
    }
    if (answer.ok) {
      cookies = CookiesFromAnswer(answer.result);
      if (!request_.cookieNames.empty() && HasLoginCookie(cookies, request_.cookieNames, request_.domains)) {
        // The site sets the rest of its cookies on the redirects right after: take those too.
        Sleep(std::chrono::milliseconds(1000));
        const DevToolsAnswer later = connection.Call("Storage.getCookies", {}, kCallLimit);
        // If the second read fails, the first list stands; it already holds the login cookie.
        if (later.ok) cookies = CookiesFromAnswer(later.result);
        loggedIn = true;
        break;
      }
    }
    // Tested after the read, so a Finish that arrives during the pause still gets one more look at
    // the cookies before the loop ends.
    if (finish_) break;
    if (!browser.Running() || !ShowsAPage(connection)) {
      closed = true;
      break;
    }
    Sleep(request_.pollInterval);
  }
  // Asking the browser to close lets it shut down in its own way and save its profile. Terminate
  // below is for one that has not ended after ten seconds, such as one that lives on in the
  // background without a page.
  if (!closed && connection.IsOpen()) connection.Call("Browser.close", {}, kCallLimit);
  connection.Close();
  if (!browser.WaitForEnd(std::chrono::seconds(10))) browser.Terminate();

  // Checked once more because Cancel may have come during the shutdown; it wins even over a login
  // cookie already found.
  if (cancel_) return Outcome(LoginEnd::Cancelled, "已取消登录。");
  // Without login cookie names every cookie the user leaves behind counts as the login.
  if (request_.cookieNames.empty()) loggedIn = !cookies.empty();
  if (!loggedIn) {
    return Outcome(LoginEnd::NotLoggedIn,
                   closed ? "浏览器已关闭，但没有登录；登录信息没有改变。" : "还没有登录；登录信息没有改变。");
  }

  LoginOutcome outcome;
  outcome.end = LoginEnd::LoggedIn;
  std::string lines;
  for (const BrowserCookie& cookie : cookies) {
    if (!IsMarketplaceCookie(cookie.domain, request_.domains)) continue;
    const std::string line = NetscapeCookieLine(cookie);
    // A cookie that cannot be written as one line is left out alone; the others still go in.
    if (line.empty()) continue;
    lines += line + "\n";
    ++outcome.cookiesImported;
    // Without the dot, ".taobao.com" and "taobao.com" are listed as one site. The count is of
    // cookies, not sites: two for ".taobao.com" and one for "login.taobao.com" give 3 cookies and
    // 2 sites.
    std::string site = cookie.domain.front() == '.' ? cookie.domain.substr(1) : cookie.domain;
    if (std::find(outcome.sites.begin(), outcome.sites.end(), site) == outcome.sites.end()) {
      outcome.sites.push_back(std::move(site));
    }
  }
  net::ImportCookies(lines);
  std::string siteList;
  for (const std::string& site : outcome.sites) siteList += (siteList.empty() ? "" : "、") + site;
  outcome.message = "登录成功：已导入 " + std::to_string(outcome.cookiesImported) + " 个 Cookie（" + siteList + "）。";
  return outcome;
}

}  // namespace pelgrane::login
