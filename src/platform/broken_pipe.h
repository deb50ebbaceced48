#pragma once
// A write to a connection the peer has closed must not end the process. POSIX sends SIGPIPE
// for it, which is ignored here (libcurl's CURLOPT_NOSIGNAL leaves that to the program);
// Windows has no such signal.
namespace pelgrane::platform {

void IgnoreBrokenPipeSignal();

}  // namespace pelgrane::platform
