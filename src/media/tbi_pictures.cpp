#include "media/tbi_pictures.h"

#include <atomic>
#include <vector>

#include "app/clock.h"
#include "app/whole_file.h"
#include "media/media_log_lines.h"
#include "media/picture_type.h"
#include "package/picture_entry.h"
#include "platform/utf8_path.h"
#include "text/all_texts_between.h"
#include "text/line_regex.h"
#include "text/md5_hex.h"

namespace pelgrane::media {

namespace {

constexpr char kSalePicturePattern[] =
    "<li data-value=\"(.*?)\".*?>\\s*?<a.*?style=\"background:url\\((.*?jpg)_.*? center no-repeat;\">";

std::string NewTbiName(const item::ItemContext& context) {
  const auto now = context.now ? context.now() : std::chrono::system_clock::now();
  return TbiPictureName(NextPictureMillis(PictureClockMillis(now)), context.record.title, context.record.num_id);
}

struct TbiPicture {
  PictureKind kind;
  std::string name;     // N, taken before the download
  std::string address;  // without scheme ("//…")
  int i, count;         // its place among the pictures of its kind, for the log
};

// Writes the picture's file; false (and a log line) when it cannot be written. Without a
// picture folder nothing is written.
bool WriteTbi(const item::ItemContext& context, const TbiPicture& picture, const std::string& bytes) {
  if (!context.pictureFolder.empty() && context.notePicture) context.notePicture(picture.name);
  if (context.pictureFolder.empty() ||
      app::WriteWholeFile(platform::PathFromUtf8(context.pictureFolder) / platform::PathFromUtf8(picture.name + ".tbi"),
                          bytes)) {
    return true;
  }
  context.Log(PictureFailureMessage(context.workerNumber, context.jobNumber, context.totalJobs, picture.kind,
                                    PictureFailure::WriteFailed, picture.i, picture.count));
  return false;
}

// Downloads and writes one .tbi picture; true when it is to be listed in the column. A download
// that failed, or a file that could not be written, is logged and handled by the description
// pictures' failure policy: 2 drops the picture, 3 asks once more and drops it if it fails again,
// 1 (and any other value) keeps it listed with what came, as it was.
bool StoreTbi(const item::ItemContext& context, const TbiPicture& picture, int policy) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  const auto log = [&](PictureFailure what) {
    context.Log(PictureFailureMessage(n, k, total, picture.kind, what, picture.i, picture.count));
  };
  std::string bytes = context.PictureGet("http:" + picture.address);
  const bool failed = IsFailedPicture(bytes);
  if (!failed && WriteTbi(context, picture, bytes)) return true;
  if (policy == 2) {
    log(PictureFailure::Deleted);
    return false;
  }
  if (policy == 3) {
    log(PictureFailure::Retrying);
    bytes = context.PictureGet("http:" + picture.address);
    if (!IsFailedPicture(bytes) && WriteTbi(context, picture, bytes)) return true;
    log(PictureFailure::RetryFailed);
    return false;
  }
  log(PictureFailure::Kept);
  if (failed) WriteTbi(context, picture, bytes);  // written even when empty, as the entry stays
  return true;
}

int FailurePolicy(const item::ItemContext& context) {
  return (context.options != nullptr ? context.options->Mirrored() : app::MirroredSettings{}).pictureFailurePolicy;
}

}  // namespace

long long PictureClockMillis(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const app::LocalDateTime local = app::ToLocalDateTime(now);
  const sys_days day{year{local.year} / month{static_cast<unsigned>(local.month)} /
                     std::chrono::day{static_cast<unsigned>(local.day)}};
  const long long wallSeconds =
      duration_cast<seconds>(day.time_since_epoch()).count() + local.hour * 3600LL + local.minute * 60LL + local.second;
  const long long millisOfSecond = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return (wallSeconds - 8 * 3600LL) * 1000 + (millisOfSecond < 0 ? millisOfSecond + 1000 : millisOfSecond);
}

long long NextPictureMillis(long long millis) {
  static std::atomic<long long> lastUsed{0};
  long long last = lastUsed.load();
  long long next = 0;
  do {
    next = millis > last ? millis : last + 1;
  } while (!lastUsed.compare_exchange_weak(last, next));
  return next;
}

std::string TbiPictureName(long long millis, std::string_view title, std::string_view itemId) {
  return text::Md5Hex(std::to_string(millis) + std::string(title) + std::string(itemId));
}

void FetchMainPictures(item::ItemContext& context) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  package::ItemRecord& record = context.record;
  record.picture.clear();
  context.Log(MainPicturesStartMessage(n, k, total));

  bool complete = true;
  const std::vector<std::string> addresses =
      context.isTmall ? text::AllTextsBetween(context.itemPage, "<a href=\"#\"><img src=\"", "_60x60q90.jpg", &complete)
                      : text::AllTextsBetween(context.itemPage, "<img data-src=\"", "_50x50.jpg", &complete);
  const int count = static_cast<int>(addresses.size());
  if (!complete) context.Log(PictureSearchCutShortMessage(n, k, total, PictureKind::Main, count));
  const int policy = FailurePolicy(context);
  std::size_t listed = 0;
  for (int i = 1; i <= count; ++i) {
    context.Log(MainPictureMessage(n, i, count));
    const TbiPicture picture{PictureKind::Main, NewTbiName(context), addresses[i - 1], i, count};
    // Positions count the listed pictures only, so that a dropped picture leaves no gap and
    // position 0, the item's lead picture, stays filled.
    if (StoreTbi(context, picture, policy)) {
      record.picture += package::FormatMainPictureEntry(picture.name, listed++, context.formatVersion);
    }
  }
  context.Log(MainPicturesDoneMessage(n, k, total));
}

void FetchSalePropertyPictures(item::ItemContext& context) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  package::ItemRecord& record = context.record;
  context.Log(SalePicturesStartMessage(n, k, total));

  text::RegexPattern pattern;
  pattern.Create(kSalePicturePattern);
  const int m = pattern.Execute(context.itemPage);
  if (pattern.CutShort()) context.Log(PictureSearchCutShortMessage(n, k, total, PictureKind::SaleProperty, m));
  const int policy = FailurePolicy(context);
  for (int i = 1; i <= m; ++i) {
    context.Log(SalePictureMessage(n, i, m));
    const TbiPicture picture{PictureKind::SaleProperty, NewTbiName(context), pattern.GroupText(i, 2), i, m};
    if (!StoreTbi(context, picture, policy)) continue;
    // The radio button as it stands now, saved or not.
    const bool version4 =
        context.options != nullptr && context.options->Values().formatChoice == app::FormatChoice::Version4;
    record.picture += package::FormatSalePictureEntry(picture.name, pattern.GroupText(i, 1), version4 ? 4 : 5);
  }
  context.Log(SalePicturesDoneMessage(n, k, total));
}

}  // namespace pelgrane::media
