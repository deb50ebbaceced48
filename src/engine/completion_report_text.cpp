/*
 * Builds the completion report's GBK texts from a run's figures. Totals are filled in for every
 * run; title, caption and note then depend on whether the package was written, and whether with a
 * warning.
 */
#include "engine/completion_report_text.h"

#include "text/charset.h"

namespace pelgrane::engine {

namespace {

// Literals, paths and reasons are UTF-8 and must pass through here before they are joined. The
// digits from std::to_string are ASCII, which is the same in GBK.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

}  // namespace

CompletionReportText CompletionReportTextOf(const RunReport& report) {
  CompletionReportText text;
  text.total = G("下载总数： ") + std::to_string(report.totalJobs);
  text.succeeded = G("成功下载： ") + std::to_string(report.succeeded);
  text.failed = G("下载失败： ") + std::to_string(report.failed);
  if (report.listingRules) {
    text.rules = G("修改规则：改动了") + std::to_string(report.itemsChanged) + G("个宝贝，发现违禁词") +
                 std::to_string(report.forbiddenWordsFound) + G("处");
  }
  const std::string path = G(report.packagePath);
  // Returning from this branch means a write warning is not shown when the file is missing
  // altogether.
  if (!report.written) {
    // A run whose file is missing must not read like a finished one.
    text.title = G("数据包没有写成！");
    text.caption = G("数据包没有写成，下载的宝贝仍留在列表中：");
    text.note = G("数据包文件没有写成：") + path + G("（原因：") + G(report.writeFailure) +
                G("）。下载成功的宝贝仍留在列表中，请更改保存位置或腾出磁盘空间后，再点“生成数据包”。");
    return text;
  }
  text.title = G("复制完成！");
  // Without a warning the note stays empty.
  if (report.writeWarning.empty()) {
    text.caption = G("复制已经完成：");
    return text;
  }
  text.caption = G("复制已经完成，但数据包未能同步到磁盘：");
  text.note = G("注意：数据包已写好，但所在文件夹未能同步到磁盘：") + path + G("（原因：") + G(report.writeWarning) +
              G("），请在关机或断电前确认文件还在。");
  return text;
}

}  // namespace pelgrane::engine
