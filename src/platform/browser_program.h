#pragma once
// Finding a browser of the Chromium family (Edge, Chrome, Chromium) that the user already has,
// for logging in through its remote-debugging protocol.
// Windows: the "App Paths" registry keys of msedge.exe, then chrome.exe (the user's, then the
// machine's), then their usual install folders. POSIX: microsoft-edge, google-chrome,
// chromium (and their usual variants) on PATH.
#include <filesystem>

namespace pelgrane::platform {

// The browser's program, or an empty path when none is found.
std::filesystem::path FindChromiumBrowser();

}  // namespace pelgrane::platform
