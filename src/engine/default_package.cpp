#include "engine/default_package.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/clock.h"
#include "text/charset.h"

namespace pelgrane::engine {

const std::string& SavePathHintText() {
  static const std::string hint =
      text::Utf8ToGbk("点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！");
  return hint;
}

const std::string& DefaultPackageFolderName() {
  static const std::string name = "Korvel生成数据包";
  return name;
}

long long PackageTimeNumber(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const app::LocalDateTime local = app::ToLocalDateTime(now);
  const sys_days day{year{local.year} / month{static_cast<unsigned>(local.month)} /
                     std::chrono::day{static_cast<unsigned>(local.day)}};
  const long long wallSeconds = duration_cast<seconds>(day.time_since_epoch()).count() +
                                local.hour * 3600LL + local.minute * 60LL + local.second;
  return wallSeconds - 8 * 3600LL;
}

PackageLocation DefaultPackageLocation(const std::filesystem::path& desktopFolder,
                                       std::chrono::system_clock::time_point now) {
  std::string desktop = desktopFolder.string();
  if (desktop.empty() || desktop.back() != '/') desktop += '/';
  PackageLocation location;
  location.packageFolder = desktop + DefaultPackageFolderName() + "/";
  location.packageBaseName = "csv" + std::to_string(PackageTimeNumber(now));
  location.packagePath = location.packageFolder + location.packageBaseName + ".csv";
  return location;
}

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// XDG_DESKTOP_DIR="$HOME/…" or an absolute path, as xdg-user-dirs writes it.
std::filesystem::path DesktopFromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string_view key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    }
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

}  // namespace

std::filesystem::path DesktopFolder() {
  return DesktopFolderFrom(Environment("HOME"), Environment("XDG_CONFIG_HOME"));
}

std::filesystem::path DesktopFolderFrom(const std::string& home, const std::string& xdgConfigHome) {
  std::string config = xdgConfigHome;
  if (config.empty() || config.front() != '/') config = home + "/.config";
  const std::filesystem::path fromUserDirs = DesktopFromUserDirs(config + "/user-dirs.dirs", home);
  if (!fromUserDirs.empty()) return fromUserDirs;
  return std::filesystem::path(home) / "Desktop";
}

}  // namespace pelgrane::engine
