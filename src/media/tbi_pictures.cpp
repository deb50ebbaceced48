#include "media/tbi_pictures.h"

#include <atomic>
#include <vector>

#include "app/clock.h"
#include "app/whole_file.h"
#include "media/media_log_lines.h"
#include "package/picture_entry.h"
#include "text/all_texts_between.h"
#include "text/line_regex.h"
#include "text/md5_hex.h"

namespace pelgrane::media {

namespace {

constexpr char kSalePicturePattern[] =
    "<li data-value=\"(.*?)\".*?>\\s*?<a.*?style=\"background:url\\((.*?jpg)_.*? center no-repeat;\">";

std::string NewTbiName(const engine::ItemContext& context) {
  const auto now = context.now ? context.now() : std::chrono::system_clock::now();
  return TbiPictureName(NextPictureMillis(PictureClockMillis(now)), context.record.title, context.record.num_id);
}

// The answer is written even when it is empty: the entry is in the column already.
void StoreTbi(const engine::ItemContext& context, const std::string& name, const std::string& address) {
  const std::string bytes = context.ServiceGet("http:" + address);
  if (context.pictureFolder.empty()) return;
  app::WriteWholeFile(std::filesystem::path(context.pictureFolder) / (name + ".tbi"), bytes);
}

}  // namespace

long long PictureClockMillis(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const app::LocalDateTime local = app::ToLocalDateTime(now);
  const sys_days day{year{local.year} / month{static_cast<unsigned>(local.month)} /
                     std::chrono::day{static_cast<unsigned>(local.day)}};
  const long long wallSeconds = duration_cast<seconds>(day.time_since_epoch()).count() + local.hour * 3600LL +
                                local.minute * 60LL + local.second;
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

void FetchMainPictures(engine::ItemContext& context) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  package::ItemRecord& record = context.record;
  record.picture.clear();
  context.Log(MainPicturesStartMessage(n, k, total));

  const std::vector<std::string> addresses =
      context.isTmall ? text::AllTextsBetween(context.itemPage, "<a href=\"#\"><img src=\"", "_60x60q90.jpg")
                      : text::AllTextsBetween(context.itemPage, "<img data-src=\"", "_50x50.jpg");
  const int count = static_cast<int>(addresses.size());
  for (int i = 1; i <= count; ++i) {
    context.Log(MainPictureMessage(n, i, count));
    const std::string name = NewTbiName(context);
    record.picture += package::FormatMainPictureEntry(name, static_cast<std::size_t>(i - 1), context.formatVersion);
    StoreTbi(context, name, addresses[i - 1]);
  }
  context.Log(MainPicturesDoneMessage(n, k, total));
}

void FetchSalePropertyPictures(engine::ItemContext& context) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  package::ItemRecord& record = context.record;
  context.Log(SalePicturesStartMessage(n, k, total));

  text::RegexPattern pattern;
  pattern.Create(kSalePicturePattern);
  const int m = pattern.Execute(context.itemPage);
  for (int i = 1; i <= m; ++i) {
    context.Log(SalePictureMessage(n, i, m));
    const std::string name = NewTbiName(context);
    // The radio button as it stands now, saved or not.
    const bool version4 = context.options != nullptr &&
                          context.options->Values().formatChoice == app::FormatChoice::Version4;
    record.picture += package::FormatSalePictureEntry(name, pattern.GroupText(i, 1), version4 ? 4 : 5);
    StoreTbi(context, name, pattern.GroupText(i, 2));
  }
  context.Log(SalePicturesDoneMessage(n, k, total));
}

}  // namespace pelgrane::media
