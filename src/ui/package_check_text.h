#pragma once
// The package check's findings in the window's language. The core words them in English for
// the command line; here the place (row, file line, column and its name) and the subject come
// from the finding's fields, and the few numbers only its message carries are read from there.
#include <QString>

#include "package/package_check.h"
#include "rules/package_rules_check.h"

namespace pelgrane::ui {

// "第5行，第29列（picture）：……" / "图片文件夹：……"; a kind of fault this file does not know
// keeps the core's message after the Chinese place.
QString ChineseFindingText(const package::PackageCheckReport& report, const package::PackageFinding& finding);

// "没有发现问题（淘宝助理5.X格式，30个宝贝行，96张图片）", "发现2个问题", or why the file could
// not be read.
QString ChineseCheckSummary(const package::PackageCheckReport& report, const QString& packageFile);

// "提醒：第5行，第1列（title）：标题有64字节，超过修改规则的60字节" / "…：还有违禁词 最佳、第一".
QString ChineseRuleWarningText(const rules::RuleWarning& warning);

}  // namespace pelgrane::ui
