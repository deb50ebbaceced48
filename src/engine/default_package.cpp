/*
 * Works out the default package path from the desktop folder and the current time. It only builds
 * strings; the caller creates the folder.
 */
#include "engine/default_package.h"

#include "app/clock.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::engine {

const std::string& SavePathHintText() {
  static const std::string hint = text::Utf8ToGbk("点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！");
  return hint;
}

const std::string& DefaultPackageFolderName() {
  static const std::string name = "Korvel生成数据包";
  return name;
}

long long PackageTimeNumber(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const app::LocalDateTime local = app::ToLocalDateTime(now);
  // The local wall-clock time is counted as if it were UTC, and eight hours are then taken off.
  // 08:00:00 on 1970-01-01 gives 28800 - 28800 = 0, whatever the machine's time zone.
  const sys_days day{year{local.year} / month{static_cast<unsigned>(local.month)} /
                     std::chrono::day{static_cast<unsigned>(local.day)}};
  const long long wallSeconds =
      duration_cast<seconds>(day.time_since_epoch()).count() + local.hour * 3600LL + local.minute * 60LL + local.second;
  return wallSeconds - 8 * 3600LL;
}

PackageLocation DefaultPackageLocation(const std::filesystem::path& desktopFolder,
                                       std::chrono::system_clock::time_point now) {
  std::string desktop = platform::Utf8FromPath(desktopFolder);
  // The slash is added only when missing, so the folder name never runs into the desktop's.
  if (desktop.empty() || desktop.back() != '/') desktop += '/';
  PackageLocation location;
  location.packageFolder = desktop + DefaultPackageFolderName() + "/";
  // The name changes once a second, so two calls within the same second give the same path.
  location.packageBaseName = "csv" + std::to_string(PackageTimeNumber(now));
  location.packagePath = location.packageFolder + location.packageBaseName + ".csv";
  return location;
}

}  // namespace pelgrane::engine
