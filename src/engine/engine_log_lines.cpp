/*
 * Builds the wording a run shows in its log and notice boxes. Literals are written in UTF-8 and
 * pass through G, which gives GBK, and the pieces are then joined in that encoding. Text from
 * callers follows two rules: titles and hosts are appended as they come, so they must already be
 * GBK, while journal paths and reasons are UTF-8 and are converted together with the literals
 * around them. The functions keep no state and can be called in any order.
 */
#include "engine/engine_log_lines.h"

#include "text/charset.h"

namespace pelgrane::engine {

namespace {

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
// Digits are the same bytes in GBK and UTF-8, so numbers need no conversion.
std::string N(int number) { return std::to_string(number); }

}  // namespace

std::string PrepareRunMessage() { return G("  准备开始采集宝贝……\r\n"); }

std::string ResumeRunMessage(int restored, int total) {
  return G("  继续上次未完成的任务：已完成 ") + N(restored) + "/" + N(total) + G(" 个宝贝，只下载其余的\r\n");
}

std::string StartDownloadMessage(int worker, int job, int total, const std::string& title) {
  // The title stays outside G: converting text that is already GBK a second time would garble it.
  return G("线程：") + N(worker) + G("  开始下载 第：") + N(job) + "/" + N(total) + G(" 个宝贝:") + title + "\r\n";
}

std::string StartBasicInfoMessage(int worker, int job, int total) {
  return G("线程：") + N(worker) + G("  开始获取 第：") + N(job) + "/" + N(total) + G(" 个宝贝   基本信息！\r\n");
}

std::string BasicInfoDoneMessage(int worker, int job, int total) {
  return G("线程：") + N(worker) + G("  获取成功 第：") + N(job) + "/" + N(total) + G(" 个宝贝   基本信息！\r\n");
}

// Worker 2 finishing job 7 of 40 gives " 线程：2 第：7/40 个宝贝 下载完成！" and a line end.
std::string ItemDoneMessage(int worker, int job, int total) {
  return G(" 线程：") + N(worker) + G(" 第：") + N(job) + "/" + N(total) + G(" 个宝贝 下载完成！\r\n");
}

std::string RunDoneMessage(int worker, int job, int total, int succeeded, int failed) {
  return G("  线程：") + N(worker) + G(" 第：") + N(job) + "/" + N(total) + G(" 个宝贝 下载完成！成功： ") +
         N(succeeded) + G(" 失败：") + N(failed) + G(" 正在写文件...\r\n");
}

std::string PromoTablesStartMessage() { return G("  根据设置，正在进行去除促销表格处理……\r\n"); }
std::string PromoTablesDoneMessage() { return G("  促销表格处理完毕\r\n"); }
std::string LinksStartMessage() { return G("  根据设置，正在进行描述超链接处理……\r\n"); }
std::string LinksDoneMessage() { return G("  描述超链接处理完毕\r\n"); }

namespace {

// Returns only the middle of a sentence, shared by both callers. The status appears only in the
// last wording, which None shares; the first two kinds ignore it.
std::string BlockedWhat(BlockKind kind, long status) {
  std::string what;
  switch (kind) {
    case BlockKind::LoginRedirect:
      what = G("要求登录");
      break;
    case BlockKind::Verification:
      what = G("要求滑块验证");
      break;
    case BlockKind::BlockingStatus:
    case BlockKind::None:
      what = G("拒绝访问（HTTP ") + std::to_string(status) + G("）");
      break;
  }
  return what;
}

}  // namespace

std::string BlockedMessage(const std::string& host, BlockKind kind, long status) {
  return G("  访问受限：网站 ") + host + " " + BlockedWhat(kind, status) +
         G("，全部下载线程已暂停，继续后从被拦下的请求重新开始。\r\n");
}

std::string ListingBlockedMessage(const std::string& host, BlockKind kind, long status) {
  return G("  访问受限：网站 ") + host + " " + BlockedWhat(kind, status) +
         G("，宝贝列表暂停读取，继续后重新读取这一页。");
}

std::string JournalBusyMessage(const std::string& journalPath) {
  // The path is joined inside G because it is UTF-8; appended outside, it would leave two
  // encodings in one message.
  return G("  另一个程序正在生成这个数据包（任务记录 " + journalPath + " 正在使用中），本次没有开始。\r\n");
}

std::string JournalBusyText(const std::string& journalPath) {
  return G("另一个程序正在生成这个数据包，它的任务记录正在使用中：\n" + journalPath +
           "\n\n请等它结束，或换一个数据包存放位置。");
}

std::string JournalUnavailableMessage(const std::string& journalPath, const std::string& reason) {
  return G("  无法写入任务记录 " + journalPath + "（" + reason + "），中断后将不能从中断处继续。\r\n");
}

std::string JournalUnavailableText(const std::string& journalPath, const std::string& reason) {
  return G("无法写入任务记录：\n" + journalPath + "\n" + reason +
           "\n\n数据包照常生成，但如果中途中断，将不能从中断处继续。");
}

// The 1000 here is plain text, not derived from kMaxJobs, so a change of the limit must be made in
// both places.
std::string JobLimitText() { return G("每次采集数量不超过1000个，如超过，请按帮助拆分为几次分别采集！"); }
std::string JobLimitTitle() { return G("提示"); }

}  // namespace pelgrane::engine
