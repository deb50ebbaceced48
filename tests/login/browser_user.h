#pragma once
// Plays the user in the login browser over its debugging port, as a person would with mouse and
// keyboard: waits for the login form, fills it in and sends it, or closes the window. Also
// writes the wrapper that starts the system's Chromium headless (and, as root, without its
// sandbox) the way a test machine needs it; the product never adds those flags itself.
#include <chrono>
#include <filesystem>
#include <string>

namespace pelgrane::testing {

// A script in `folder` that runs this system's Chromium with --headless=new --no-sandbox and the
// arguments it was given, and counts its starts in `folder`/starts. Empty when no Chromium is found.
std::filesystem::path WriteHeadlessBrowserWrapper(const std::filesystem::path& folder);
// How often the wrapper has been started.
int BrowserStarts(const std::filesystem::path& folder);

class BrowserUser {
 public:
  explicit BrowserUser(std::filesystem::path profileFolder);

  // Waits until the browser listens and shows the login form; false when `limit` passed first.
  bool WaitForLoginForm(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Types a name and a password into the form and presses its button.
  bool LogIn(const std::string& name);
  // Closes every page of the browser, as a user closing its window.
  bool CloseWindow();
  int Port() const { return port_; }

 private:
  std::string PageTarget();  // the id of the page showing the login form, empty when none

  std::filesystem::path profileFolder_;
  int port_ = 0;
  std::string browserPath_;
  std::string pageId_;
};

}  // namespace pelgrane::testing
