#pragma once
// Without the embedded browser the user logs in with a browser of their own and pastes the
// logged-in tab's cookie line (as the browser's Cookie request header shows it: "a=1; b=2");
// it becomes "Set-Cookie:" lines for the shared request store, the import the embedded browser
// uses.
#include <QString>
#include <string>
#include <vector>

namespace pelgrane::ui {

struct PastedCookies {
  std::vector<std::string> lines;  // "Set-Cookie: name=value; Domain=…; Path=/"
  std::string host;                // the login page's host, where the lines come from
  QString error;                   // why nothing is taken; empty when the lines are good
};

// The pasted text's cookies for the site of `loginPageAddress` (its host without the first
// label, e.g. login.taobao.com → every host of taobao.com; an IP address or a two-label host
// as it is). A leading "Cookie:" is allowed. A line break, a piece without "=" or with an
// empty name, or a control character refuses the whole paste.
PastedCookies PastedCookieLines(const QString& pasted, const std::string& loginPageAddress);

}  // namespace pelgrane::ui
