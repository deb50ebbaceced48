/*
 * Composes the package, has it put in place and reports the result to the operation log.
 * WritePackage calls WritePackageFile first and logs only once the outcome is known, so the log
 * lines describe a finished attempt. The same outcome goes back to the caller with or without a
 * log.
 */
#include "package/package_writer.h"

#include "package/package_file.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::package {

PackageWriteOutcome WritePackageFile(std::string_view packageRows, int formatVersion,
                                     const std::filesystem::path& packagePath, const platform::SyncFolder& syncFolder) {
  const platform::FileReplaceOutcome outcome =
      platform::ReplaceFileWhole(packagePath, ComposePackageFile(packageRows, formatVersion), {}, syncFolder);
  return {outcome.replaced, outcome.reason, outcome.warning};
}

PackageWriteOutcome WritePackage(std::string_view packageRows, int formatVersion,
                                 const std::filesystem::path& packagePath, const PackageLogLine& log,
                                 const platform::SyncFolder& syncFolder) {
  const PackageWriteOutcome outcome = WritePackageFile(packageRows, formatVersion, packagePath, syncFolder);
  // The log takes GBK, so the path and each UTF-8 text are converted before they are joined;
  // mixing the two encodings in one line would garble it.
  const std::string shownPath = text::Utf8ToGbk(platform::Utf8FromPath(packagePath));
  // Calling an empty std::function throws, so without a sink the outcome is returned here.
  if (!log) return outcome;
  if (outcome.written) {
    log(text::Utf8ToGbk(" 文件写成功！\r\n"));
    log(text::Utf8ToGbk(" 数据包存放位置") + shownPath + "\r\n");
    if (!outcome.warning.empty()) {
      log(text::Utf8ToGbk("  注意：数据包已写好，但所在文件夹未能同步到磁盘：") + shownPath +
          text::Utf8ToGbk("（原因：") + text::Utf8ToGbk(outcome.warning) +
          text::Utf8ToGbk("），请在关机或断电前确认文件还在\r\n"));
    }
  } else {
    log(text::Utf8ToGbk("  数据包文件写入失败：") + shownPath + text::Utf8ToGbk("（原因：") +
        text::Utf8ToGbk(outcome.reason) + text::Utf8ToGbk("），已完成的宝贝仍保留在列表中\r\n"));
  }
  return outcome;
}

}  // namespace pelgrane::package
