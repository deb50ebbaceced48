/*
 * Looks for the browser names in the folders of PATH and returns the first executable file. Names
 * form the outer loop and folders the inner one, so Edge in the last folder still wins over Chrome
 * in the first.
 */
#include "platform/browser_program.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace pelgrane::platform {

std::filesystem::path FindChromiumBrowser() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  static constexpr const char* kNames[] = {"microsoft-edge", "microsoft-edge-stable",
                                           "google-chrome",  "google-chrome-stable",
                                           "chromium",       "chromium-browser"};
  for (const char* name : kNames) {
    std::string_view rest = path;
    while (true) {
      const std::size_t colon = rest.find(':');
      // For the last entry `colon` is npos, and substr then takes all that remains.
      const std::string_view folder = rest.substr(0, colon);
      // An empty entry means the current folder, which is never searched for a browser.
      if (!folder.empty() && folder.front() == '/') {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // The error_code overload keeps an unreadable folder from throwing. access alone would
        // also accept a directory, whose X bit means it may be entered.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
          return candidate;
        }
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return {};
}

}  // namespace pelgrane::platform
