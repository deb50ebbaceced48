#include "app/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "text/charset.h"

namespace pelgrane::app {

namespace {

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

// Reads the whole file through one descriptor, so that the permissions checked are
// those of the file actually read.
CredentialLoad ReadCheckedFile(const std::filesystem::path& file, std::string& content) {
    CredentialLoad load;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            load.problems.push_back("credentials file " + Quoted(file) +
                                    " not found; create it with one 'appKey appSecret' pair a line"
                                    " and make it private with: chmod 600 " + Quoted(file));
        else
            load.problems.push_back("credentials file " + Quoted(file) + " cannot be opened: " +
                                    std::strerror(error));
        return load;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        load.problems.push_back("credentials file " + Quoted(file) + " is not a regular file; ignored");
        return load;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        load.problems.push_back("credentials file " + Quoted(file) +
                                " has group or world access; ignored. Fix: chmod 600 " + Quoted(file));
        return load;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            load.problems.push_back("credentials file " + Quoted(file) + " cannot be read: " +
                                    std::strerror(errno));
            content.clear();
            break;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return load;
}

}  // namespace

std::filesystem::path CredentialsFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "credentials";
}

CredentialLoad LoadCredentials(const std::filesystem::path& file) {
    std::string content;
    CredentialLoad load = ReadCheckedFile(file, content);
    if (!load.problems.empty()) return load;

    std::istringstream lines(content);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first.front() == '#') continue;
        std::string second;
        std::string extra;
        if (!(words >> second) || (words >> extra)) {
            // The line may hold a secret: name it by number only.
            load.problems.push_back("credentials file " + Quoted(file) + ", line " + std::to_string(number) +
                                    ": expected 'appKey appSecret'; line ignored");
            continue;
        }
        load.pairs.push_back({std::move(first), std::move(second)});
    }
    return load;
}

std::optional<Notice> CheckCredentialList(const std::vector<CredentialPair>& pairs) {
    if (pairs.size() >= 2) return std::nullopt;
    return Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("预定信息 加载失败，请重新启动--")};
}

}  // namespace pelgrane::app
