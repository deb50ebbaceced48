#pragma once
// Who the process runs as, where that changes what a component may do.

namespace pelgrane::platform {

// POSIX: the effective user is root (Chromium's sandbox cannot start then). Windows: false;
// the embedded browser is not part of that build.
bool RunsAsRoot();

}  // namespace pelgrane::platform
