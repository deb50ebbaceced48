/*
 * Converts text between QString and the core's byte strings, with UTF-8 as the step between for
 * GBK.
 */
#include "ui/qt_text.h"

#include "text/charset.h"

namespace pelgrane::ui {

QString FromGbk(std::string_view gbk) { return QString::fromStdString(text::GbkToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return text::Utf8ToGbk(text.toStdString()); }

QString FromGbkLines(std::string_view gbk) {
  QString text = FromGbk(gbk);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string ToGbkLines(const QString& text) {
  QString crlf = text;
  // CR LF pairs already present become LF first; otherwise the next replacement would turn them
  // into CR CR LF.
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToGbk(crlf);
}

QString FromPath(const std::string& utf8Path) { return QString::fromStdString(utf8Path); }

std::string ToPath(const QString& path) { return path.toStdString(); }

}  // namespace pelgrane::ui
