#pragma once
// The edge between the core's GBK text and Qt's QString. Core texts (hints, messages, cells,
// log lines) are converted here and nowhere else; the window's own captions are UTF-8 literals.
#include <QString>
#include <string>
#include <string_view>

namespace pelgrane::ui {

// GBK bytes from the core → QString.
QString FromGbk(std::string_view gbk);
// QString → GBK bytes for the core.
std::string ToGbk(const QString& text);

// Core text with CR LF line ends → Qt text with LF, and back.
QString FromGbkLines(std::string_view gbk);
std::string ToGbkLines(const QString& text);

// A UTF-8 file-system path (the core's form) ↔ QString.
QString FromPath(const std::string& utf8Path);
std::string ToPath(const QString& path);

}  // namespace pelgrane::ui
