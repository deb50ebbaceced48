#pragma once
// Writing the package file at the end of a run.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_replace.h"

namespace pelgrane::package {

// Writes one operation-log line; the sink puts the log timestamp in front of `message`
// (GBK, with its own spacing and closing CR LF).
using PackageLogLine = std::function<void(const std::string& message)>;

struct PackageWriteOutcome {
  bool written = false;
  std::string reason;   // why the file could not be written (system text), empty on success
  std::string warning;  // written, but its folder could not be flushed (system text)
};

// Composes the file from the rows and puts it at `packagePath` through ReplaceFileWhole: a
// failure (full disk, kill, crash) leaves an earlier file at that path as it was.
PackageWriteOutcome WritePackageFile(std::string_view packageRows, int formatVersion,
                                     const std::filesystem::path& packagePath,
                                     const platform::SyncFolder& syncFolder = {});

// WritePackageFile, then the log lines: " 文件写成功！" and " 数据包存放位置<path>" when the
// file was written (and one more line naming the path and the warning, if there is one),
// otherwise one line naming the path and the reason. The path is a file-system path (UTF-8)
// and is shown in the log as GBK.
PackageWriteOutcome WritePackage(std::string_view packageRows, int formatVersion,
                                 const std::filesystem::path& packagePath, const PackageLogLine& log,
                                 const platform::SyncFolder& syncFolder = {});

}  // namespace pelgrane::package
