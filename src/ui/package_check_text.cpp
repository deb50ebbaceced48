/*
 * Turns the findings of the package check and the rule warnings into Chinese sentences. A
 * finding's text is its place, a colon and a message chosen by the kind of fault. Most values come
 * from the finding's fields, but some are cut out of its English message with patterns, so
 * rewording those messages also affects the output here.
 */
#include "ui/package_check_text.h"

#include <QRegularExpression>

#include "platform/utf8_path.h"

namespace pelgrane::ui {
namespace {

using package::PackageFault;
using package::PackageFinding;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Every version other than 4 is given the 5.X name.
QString LayoutName(int formatVersion) {
  return formatVersion == 4 ? QStringLiteral("淘宝助理4.X格式") : QStringLiteral("淘宝助理5.X格式");
}

// A number of the core's English message that the finding has no field for ("" if absent).
QString NumberIn(const std::string& message, const char* pattern) {
  const QRegularExpressionMatch match = QRegularExpression(QLatin1String(pattern)).match(Utf8(message));
  return match.hasMatch() ? match.captured(1) : QString();
}

QString Place(const PackageFinding& finding) {
  if (finding.row == 0) return QStringLiteral("图片文件夹");
  QString place = QStringLiteral("第%1行").arg(finding.row);
  // For malformed text the column is worded as a byte position, so this case returns before the
  // general column wording.
  if (finding.fault == PackageFault::MalformedText) {
    return place + QStringLiteral("（文件第%1行，第%2字节）").arg(finding.line).arg(finding.column);
  }
  if (finding.line != 0 && finding.line != finding.row) place += QStringLiteral("（文件第%1行）").arg(finding.line);
  if (finding.column != 0) place += QStringLiteral("，第%1列").arg(finding.column);
  if (!finding.columnName.empty()) place += QStringLiteral("（%1）").arg(Utf8(finding.columnName));
  return place;
}

// Column 0 means the header as a whole is at fault: with a line number the file is empty, without
// one the header ends too early. Otherwise a column without a name is a surplus one, and a named
// column is not the one expected there. The second test relies on the first having returned.
QString HeaderMessage(const package::PackageCheckReport& report, const PackageFinding& finding) {
  const QString layout = LayoutName(report.formatVersion);
  if (finding.column == 0 && finding.line != 0) return QStringLiteral("文件是空的，没有表头");
  if (finding.column == 0) {
    return QStringLiteral("表头不完整：文件在表头第%1行后结束，%2的表头有%3行")
        .arg(NumberIn(finding.message, "after line (\\d+)"), layout,
             NumberIn(finding.message, "has (\\d+) header lines"));
  }
  if (finding.columnName.empty()) return QStringLiteral("表头比%1多出列名").arg(layout);
  return QStringLiteral("表头与%1不符：此列应为“%2”").arg(layout, Utf8(finding.columnName));
}

QString Message(const package::PackageCheckReport& report, const PackageFinding& finding) {
  const QString subject = Utf8(finding.subject);
  switch (finding.fault) {
    case PackageFault::BadHeader:
      return HeaderMessage(report, finding);
    case PackageFault::MalformedText:
      return QStringLiteral("从这里起不是正确的CSV文本，其后的内容没有检查");
    case PackageFault::UnendedRow:
      return QStringLiteral("最后一行没有以回车换行结束：文件可能不完整");
    case PackageFault::FieldCount:
      return QStringLiteral("有%1个字段，%2应有%3个")
          .arg(NumberIn(finding.message, "^(\\d+) fields"), LayoutName(report.formatVersion),
               NumberIn(finding.message, "has (\\d+)$"));
    case PackageFault::BadPictureEntry:
      return QStringLiteral("“%1”不是图片条目（应为32位名称、“:”、类别和“|;”）").arg(subject);
    case PackageFault::MissingTbi:
      // Both strings go into a single arg call, which fills the markers in one pass. With chained
      // calls, a folder path containing "%2" would have the file name inserted into it.
      return report.pictureFolder.empty() ? QStringLiteral("没有图片文件夹，找不到%1").arg(subject)
                                          : QStringLiteral("图片文件夹 %1 中没有%2")
                                                .arg(Utf8(platform::Utf8FromPath(report.pictureFolder)), subject);
    case PackageFault::MissingDescriptionPicture:
      return QStringLiteral("描述图片 %1 不存在").arg(subject);
    case PackageFault::BadTbi:
      // The two causes share one fault kind, and only the ending of the English message separates
      // them.
      return finding.message.ends_with(" is empty")
                 ? QStringLiteral("%1 是空文件：这张图片没有下载成功").arg(subject)
                 : QStringLiteral("%1 不是图片文件（可能是出错的网页）").arg(subject);
    case PackageFault::StrayPicture:
      return QStringLiteral("%1 没有被任何一行引用").arg(subject);
    case PackageFault::DuplicateId:
      return QStringLiteral("宝贝ID %1 在第%2行已经出现").arg(subject, NumberIn(finding.message, "in row (\\d+)"));
    default:
      // A kind of fault added to the check later: its own words rather than none.
      return Utf8(finding.message);
  }
}

}  // namespace

QString ChineseFindingText(const package::PackageCheckReport& report, const PackageFinding& finding) {
  return Place(finding) + QStringLiteral("：") + Message(report, finding);
}

// A read error is tested first, since the counts mean nothing for a file that could not be read.
QString ChineseCheckSummary(const package::PackageCheckReport& report, const QString& packageFile) {
  if (!report.readError.empty()) return QStringLiteral("无法读取数据包文件 %1").arg(packageFile);
  if (report.Clean()) {
    return QStringLiteral("没有发现问题（%1，%2个宝贝行，%3张图片）")
        .arg(LayoutName(report.formatVersion))
        .arg(report.itemRows)
        .arg(report.picturesFound);
  }
  return QStringLiteral("发现%1个问题").arg(report.findings.size());
}

// Unlike Place, this always names a column and has no case for row 0. Any kind other than
// TitleTooLong is worded as remaining forbidden words.
QString ChineseRuleWarningText(const rules::RuleWarning& warning) {
  QString place = QStringLiteral("提醒：第%1行").arg(warning.row);
  if (warning.line != 0 && warning.line != warning.row) place += QStringLiteral("（文件第%1行）").arg(warning.line);
  place += QStringLiteral("，第%1列（%2）：").arg(warning.column).arg(Utf8(warning.columnName));
  if (warning.kind == rules::RuleWarningKind::TitleTooLong) {
    return place + QStringLiteral("标题有%1字节，超过修改规则的%2字节").arg(warning.bytes).arg(warning.limit);
  }
  return place + QStringLiteral("还有违禁词 ") + Utf8(warning.words);
}

}  // namespace pelgrane::ui
