#pragma once
// Replacing a file whole without ever leaving it half-written: the bytes go into a new file in
// the same folder, are flushed to disk, and only then renamed over the target, so a crash, a
// kill or a full disk leaves either the earlier file or the new one, never a mix.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace pelgrane::platform {

struct FileReplaceOutcome {
  bool replaced = false;
  std::string reason;  // why the file could not be replaced (system text), empty on success
  // Replaced, but the folder could not be flushed afterwards (system text): the new file is in
  // place, yet a power cut soon after could still bring the earlier one back.
  std::string warning;
};

// One write(2)-like call on a C runtime descriptor; tests put a failing or stalling writer here.
using WriteSome = std::function<ssize_t(int fd, const char* data, std::size_t size)>;
// Flushes the folder open at `folderFd` (fsync(2)-like: 0, or -1 with errno set); tests put a
// failing one here. Windows flushes through the move itself and never calls it.
using SyncFolder = std::function<int(int folderFd)>;

// Writes `bytes` to a fresh file beside `path` (POSIX: created with mode 0644 less the umask, or the
// mode of the file it replaces), flushes it, renames it over `path` and flushes the folder
// (Windows: FlushFileBuffers, then MoveFileExW with REPLACE_EXISTING and WRITE_THROUGH).
// A symbolic link at `path` is followed: the file it names is replaced, the link stays.
// On failure the new file is removed and whatever was at `path` is untouched. Once the rename
// is done the file counts as replaced: a folder that cannot be flushed is only a warning.
FileReplaceOutcome ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes,
                                    const WriteSome& writeSome = {}, const SyncFolder& syncFolder = {});

}  // namespace pelgrane::platform
