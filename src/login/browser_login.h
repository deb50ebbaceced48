#pragma once
// Logging in through the user's own browser: it is started on the login page with a profile of
// the tool's own and its remote-debugging port, and its cookies are read over that port until a
// login cookie of the marketplace appears, the user says "完成", or the browser is closed. The
// marketplace's cookies then go into the shared cookie store and the browser is closed.
// UI-free and blocking: the window runs it on a worker, the command line on its main thread.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/deployment_settings.h"

namespace pelgrane::login {

struct LoginRequest {
  std::filesystem::path browser;        // the program to start; empty: none was found
  std::filesystem::path profileFolder;  // kept between logins
  std::string loginPageAddress;
  std::vector<std::string> cookieNames;  // any of them set for a marketplace domain: logged in
  std::vector<std::string> domains;      // the marketplace's domains (MarketplaceDomains)
  // How long the browser may take to open its port; how often its cookies are read.
  std::chrono::milliseconds startLimit{30000};
  std::chrono::milliseconds pollInterval{500};
};

// The request the deployment settings describe: `browserProgram` or the browser found on this
// system, the program folder's profile, the login page and every host's domains.
LoginRequest LoginRequestFor(const app::DeploymentSettings& deployment);

enum class LoginEnd {
  LoggedIn,       // cookies imported
  NotLoggedIn,    // the browser was closed (or "完成" pressed) before a login cookie came
  Cancelled,      // "取消": nothing imported
  NoBrowser,      // none found and none set
  BrowserFailed,  // it could not be started or did not open its port in time
};

struct LoginOutcome {
  LoginEnd end = LoginEnd::BrowserFailed;
  int cookiesImported = 0;
  std::vector<std::string> sites;  // the domains whose cookies were imported
  std::string message;             // for the user (UTF-8, Chinese); never a cookie value
};

class BrowserLogin {
 public:
  explicit BrowserLogin(LoginRequest request);

  // Starts the browser and waits for the login; returns once it has ended one way or another.
  LoginOutcome Run();
  // From any thread, while Run waits: "完成" (take the login as it is now) or "取消".
  void Finish();
  void Cancel();
  // The browser's debugging port once it is open (0 before): tests play the user through it.
  int DebuggingPort() const;

 private:
  LoginRequest request_;
  std::atomic<bool> finish_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<int> port_{0};
};

// The message a missing browser gives, naming the setting that fixes it.
std::string NoBrowserMessage();

}  // namespace pelgrane::login
