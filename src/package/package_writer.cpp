#include "package/package_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "package/package_file.h"
#include "text/charset.h"

namespace pelgrane::package {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

// Writes all bytes in one piece; the reason of the first failure otherwise.
PackageWriteOutcome WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {false, SystemReason(errno)};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return {false, SystemReason(error)};
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return {false, SystemReason(errno)};
  return {true, {}};
}

}  // namespace

PackageWriteOutcome WritePackageFile(std::string_view packageRows, int formatVersion,
                                     const std::filesystem::path& packagePath) {
  return WriteWhole(packagePath, ComposePackageFile(packageRows, formatVersion));
}

bool WritePackage(std::string_view packageRows, int formatVersion,
                  const std::filesystem::path& packagePath, const PackageLogLine& log) {
  const PackageWriteOutcome outcome = WritePackageFile(packageRows, formatVersion, packagePath);
  const std::string shownPath = text::Utf8ToGbk(packagePath.string());
  if (!log) return outcome.written;
  if (outcome.written) {
    log(text::Utf8ToGbk(" 文件写成功！\r\n"));
    log(text::Utf8ToGbk(" 数据包存放位置") + shownPath + "\r\n");
  } else {
    log(text::Utf8ToGbk("  数据包文件写入失败：") + shownPath + text::Utf8ToGbk("（原因：") +
        text::Utf8ToGbk(outcome.reason) + text::Utf8ToGbk("），已完成的宝贝仍保留在列表中\r\n"));
  }
  return outcome.written;
}

}  // namespace pelgrane::package
