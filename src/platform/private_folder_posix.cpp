/*
 * Creates the folder, then checks what stands at the path and tightens its mode, returning the
 * first error's text.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace pelgrane::platform {

std::string MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  struct stat info {};
  // lstat does not follow a link, so a symbolic link at this path fails the directory test below.
  if (::lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  // The mask 07777 includes the setuid, setgid and sticky bits, so 02700 also leads to chmod.
  if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return std::strerror(errno);
  return {};
}

}  // namespace pelgrane::platform
