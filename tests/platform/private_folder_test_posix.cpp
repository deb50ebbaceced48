/*
 * Sets and checks Unix mode bits for the private folder tests.
 */
#include <sys/stat.h>

#include "platform/folder_access.h"

namespace pelgrane::testing {

::testing::AssertionResult OnlyOwnerMayEnter(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat does not follow links, so a link to a private folder fails the directory check below.
  if (::lstat(folder.c_str(), &info) != 0) return ::testing::AssertionFailure() << "cannot read " << folder;
  // Keeps setuid, setgid and sticky too: 01700 fails as 0755 does.
  const unsigned mode = info.st_mode & 07777;
  if (!S_ISDIR(info.st_mode) || mode != 0700) {
    return ::testing::AssertionFailure() << folder << " has mode 0" << std::oct << mode;
  }
  return ::testing::AssertionSuccess();
}

bool OpenFolderToOthers(const std::filesystem::path& folder) { return ::chmod(folder.c_str(), 0755) == 0; }

}  // namespace pelgrane::testing
