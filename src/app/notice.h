#pragma once
// A message box the core wants shown. The core never shows anything itself: the window
// turns a Notice into a message box, the command line prints it.
#include <string>

namespace pelgrane::app {

struct Notice {
  std::string title;  // GBK; empty for an untitled box
  std::string text;   // GBK
};

inline bool operator==(const Notice& a, const Notice& b) { return a.title == b.title && a.text == b.text; }

}  // namespace pelgrane::app
