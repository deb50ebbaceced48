/*
 * Composes the log messages of the description and picture stages as GBK text ending in a line
 * break. The literals here are UTF-8 and pass through G piece by piece, while numbers are plain
 * ASCII digits and are appended as they are. Failure and cut-short messages share the frame built
 * by PictureJobLine; the progress messages spell out their own text, since their spacing differs.
 */
#include "media/media_log_lines.h"

#include "text/charset.h"

namespace pelgrane::media {

namespace {

std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
std::string N(int number) { return std::to_string(number); }

std::string Job(int job, int total) { return N(job) + "/" + N(total); }

// There is no default case, so a compiler can warn when a new kind is not handled. Description
// leaves the switch and takes the final return, as would a value outside the enumeration.
const char* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Main:
      return "宝贝主图";
    case PictureKind::SaleProperty:
      return "销售属性图片";
    case PictureKind::Description:
      break;
  }
  return "描述图片";
}

// Each text ends in a blank, which separates it from the "i/m" that PictureFailureMessage appends
// directly.
const char* FailureText(PictureFailure what) {
  switch (what) {
    case PictureFailure::Kept:
      return "字节集为0 保持不变 ";
    case PictureFailure::Deleted:
      return "字节集为0 已经删除 ";
    case PictureFailure::Retrying:
      return "字节集为0 正在重新下载 ";
    case PictureFailure::RetryFailed:
      return "字节集为0 重新下载失败===已经删除图片 ";
    case PictureFailure::WriteFailed:
      break;
  }
  return "写入文件失败 ";
}

// " 线程：n  第:k/total 个宝贝 " + kind + " " + rest
std::string PictureJobLine(int worker, int job, int total, PictureKind kind, const std::string& rest) {
  // The caller must pass `rest` already in GBK, as it is joined without conversion; converting it
  // here as well would garble it.
  return G(" 线程：") + N(worker) + G("  第:") + Job(job, total) + G(" 个宝贝 ") + G(KindName(kind)) + " " + rest +
         "\r\n";
}

}  // namespace

// Worker 2, job 3 of 10, a deleted main picture 1 of 5 gives " 线程：2  第:3/10 个宝贝 宝贝主图 字节集为0 已经删除
// 1/5" and the line break.
std::string PictureFailureMessage(int worker, int job, int total, PictureKind kind, PictureFailure what, int i, int m) {
  return PictureJobLine(worker, job, total, kind, G(FailureText(what)) + Job(i, m));
}

std::string PictureSearchCutShortMessage(int worker, int job, int total, PictureKind kind, int found) {
  return PictureJobLine(worker, job, total, kind, G("查找未完成 已找到 ") + N(found) + G(" 张"));
}

std::string DescriptionStartMessage(int worker, int job, int total) {
  return G("线程：") + N(worker) + G("  开始获取 第：") + Job(job, total) + G("  个宝贝   描述信息！\r\n");
}

std::string DescriptionDoneMessage(int worker, int job, int total) {
  return G("线程：") + N(worker) + G("  成功获取 第：") + Job(job, total) + G("  个宝贝   描述信息！\r\n");
}

// Carries two fractions: the job among all jobs first, then the picture among those its pass
// found.
std::string DescriptionPictureMessage(int worker, int job, int total, int i, int m) {
  return G(" 线程：") + N(worker) + G("  正在下载第:") + Job(job, total) + G(" 个宝贝 描述图片 ") + Job(i, m) + "\r\n";
}

std::string DescriptionPictureDeletedMessage(int worker, int job, int total, int i, int m) {
  return PictureFailureMessage(worker, job, total, PictureKind::Description, PictureFailure::Deleted, i, m);
}

std::string DescriptionPictureRetryMessage(int worker, int job, int total, int i, int m) {
  return PictureFailureMessage(worker, job, total, PictureKind::Description, PictureFailure::Retrying, i, m);
}

std::string DescriptionPictureRetryFailedMessage(int worker, int job, int total, int i, int m) {
  return PictureFailureMessage(worker, job, total, PictureKind::Description, PictureFailure::RetryFailed, i, m);
}

std::string MainPicturesStartMessage(int worker, int job, int total) {
  return G(" 线程：") + N(worker) + G("  开始下载 第：") + Job(job, total) + G("  个宝贝   宝贝主图数据！\r\n");
}

// The fraction here is the picture's place among the item's main pictures; the job number appears
// only in the start and done messages around it.
std::string MainPictureMessage(int worker, int i, int count) {
  return G(" 线程：") + N(worker) + G("  正在下载 第：") + Job(i, count) + G("  张 宝贝主图数据... \r\n");
}

std::string MainPicturesDoneMessage(int worker, int job, int total) {
  return G(" 线程：") + N(worker) + G("  下载完毕 第：") + Job(job, total) + G("  个宝贝   宝贝主图数据！\r\n");
}

std::string SalePicturesStartMessage(int worker, int job, int total) {
  return G(" 线程：") + N(worker) + G("  开始下载 第：") + Job(job, total) + G("  个宝贝   销售属性图片数据！\r\n");
}

std::string SalePictureMessage(int worker, int i, int count) {
  return G(" 线程：") + N(worker) + G("  正在下载 第：") + Job(i, count) + G("  张 销售属性图片数据... \r\n");
}

std::string SalePicturesDoneMessage(int worker, int job, int total) {
  return G(" 线程：") + N(worker) + G("  下载完毕 第：") + Job(job, total) + G("  个宝贝   销售属性图片数据！\r\n");
}

}  // namespace pelgrane::media
