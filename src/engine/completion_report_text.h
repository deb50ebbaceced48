#pragma once
// The texts of the completion report, for the window and the command line alike: the totals,
// and plain words when the package file was not written or was written with a warning.
// GBK text.
#include <string>

#include "engine/download_engine.h"

namespace pelgrane::engine {

struct CompletionReportText {
  std::string title;      // "复制完成！", or that the package was not written
  std::string caption;    // the line above the totals
  std::string total;      // "下载总数： " + total
  std::string succeeded;  // "成功下载： " + succeeded
  std::string failed;     // "下载失败： " + failed
  std::string rules;      // with listing rules: "修改规则：改动了N个宝贝，发现违禁词M处"; else empty
  std::string note;       // empty, or what went wrong with the file (path, reason) and what to do
};

CompletionReportText CompletionReportTextOf(const RunReport& report);

}  // namespace pelgrane::engine
