/*
 * Turns one pasted line of name=value pairs into Set-Cookie lines for the login page's site. The
 * text is checked for line breaks, freed of a leading header name and split at semicolons, while
 * the login address supplies the host and, through it, the Domain attribute. A piece that can't be
 * read clears the lines gathered so far, so a caller gets either the whole paste or an error.
 */
#include "ui/pasted_cookies.h"

#include <algorithm>

#include <QUrl>

namespace pelgrane::ui {
namespace {

bool HasControlCharacter(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  }
  return false;
}

// The Domain attribute that lets the cookie travel to every host of the login page's site.
QString SiteDomain(const QString& host) {
  const bool ipAddress = host.contains(QLatin1Char(':')) || std::all_of(host.begin(), host.end(), [](QChar c) {
                           return c.isDigit() || c == QLatin1Char('.');
                         });
  if (ipAddress) return {};
  const int firstDot = host.indexOf(QLatin1Char('.'));
  // Two dots are required: login.taobao.com gives .taobao.com, but taobao.com would give .com.
  if (firstDot < 0 || host.indexOf(QLatin1Char('.'), firstDot + 1) < 0) return {};
  return host.mid(firstDot);
}

}  // namespace

PastedCookies PastedCookieLines(const QString& pasted, const std::string& loginPageAddress) {
  PastedCookies result;
  // Tested before trimming, so a line break at the very end is refused too.
  if (pasted.contains(QLatin1Char('\r')) || pasted.contains(QLatin1Char('\n'))) {
    result.error = QStringLiteral("Cookie 中不能有换行，请只粘贴一行。");
    return result;
  }
  QString text = pasted.trimmed();
  if (text.startsWith(QLatin1String("cookie:"), Qt::CaseInsensitive)) text = text.mid(7).trimmed();
  if (text.isEmpty()) {
    result.error = QStringLiteral("请先粘贴已登录浏览器页面的 Cookie。");
    return result;
  }
  const QString host = QUrl(QString::fromStdString(loginPageAddress)).host();
  if (host.isEmpty()) {
    result.error = QStringLiteral("登录页地址不正确，无法导入 Cookie。");
    return result;
  }
  const QString domain = SiteDomain(host);
  for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString cookie = piece.trimmed();
    if (cookie.isEmpty()) continue;
    const int equals = cookie.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? QString() : cookie.left(equals).trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(' ')) || HasControlCharacter(cookie)) {
      result.lines.clear();
      result.error = QStringLiteral("无法识别的 Cookie：%1").arg(cookie.left(40));
      return result;
    }
    // The first equals sign splits the piece, so a=b=c keeps b=c as its value.
    QString line = QStringLiteral("Set-Cookie: ") + name + QLatin1Char('=') + cookie.mid(equals + 1).trimmed();
    if (!domain.isEmpty()) line += QStringLiteral("; Domain=") + domain;
    line += QStringLiteral("; Path=/");
    result.lines.push_back(line.toStdString());
  }
  if (result.lines.empty()) result.error = QStringLiteral("请先粘贴已登录浏览器页面的 Cookie。");
  result.host = host.toStdString();
  return result;
}

}  // namespace pelgrane::ui
