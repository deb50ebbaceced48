#pragma once
// The system's own text for a Windows error code, as UTF-8 (Windows' side only).
#include <string>

namespace pelgrane::platform {

// FormatMessageW's text without its line end; std::system_category().message would give it in
// the ANSI code page, which is not UTF-8 on a Chinese Windows.
std::string WindowsErrorText(unsigned long error);

}  // namespace pelgrane::platform
