#pragma once
// Where a run writes when the user has not chosen a package path: a folder on the desktop
// and a file named after the current time.
#include <chrono>
#include <filesystem>
#include <string>

namespace pelgrane::engine {

// The save-path box's hint text (GBK): while it shows, the next run uses the default package.
const std::string& SavePathHintText();

// The folder on the desktop that holds default packages (UTF-8 file name).
const std::string& DefaultPackageFolderName();

// Whole seconds since 1970-01-01 08:00:00 local time (the Unix time on a UTC+8 machine).
long long PackageTimeNumber(std::chrono::system_clock::time_point now);

struct PackageLocation {
  std::string packagePath;      // UTF-8 file-system path of the CSV file
  std::string packageFolder;    // up to and including the last "/"
  std::string packageBaseName;  // the file name up to its first "."
};

// Desktop folder + "Korvel生成数据包/csv" + time number + ".csv".
PackageLocation DefaultPackageLocation(const std::filesystem::path& desktopFolder,
                                       std::chrono::system_clock::time_point now);

}  // namespace pelgrane::engine
