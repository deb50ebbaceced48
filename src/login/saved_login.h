#pragma once
// The login kept between starts: the shared cookie store saved as "cookies.txt" in the program
// folder (the Netscape cookie-file format libcurl reads), private to its owner like the
// credentials file and replaced whole, never half-written. The browser profile the login opens
// lives beside it ("browser-profile"). Cookie values never appear in a message.
#include <filesystem>
#include <string>
#include <vector>

namespace pelgrane::login {

std::filesystem::path CookieFilePath(const std::filesystem::path& programFolder);
std::filesystem::path BrowserProfileFolder(const std::filesystem::path& programFolder);

// Loads cookies.txt into the shared store, expired cookies left out. A missing file is no
// problem; one that others may read is refused whole. Returns problems (UTF-8) naming the file
// and the fix.
std::vector<std::string> LoadSavedLogin(const std::filesystem::path& programFolder);

// Saves the shared store's live cookies to cookies.txt. With an empty store and no file there
// is nothing to save. Returns why it could not (UTF-8, naming the file); empty on success.
std::string SaveLogin(const std::filesystem::path& programFolder);

// "退出登录": empties the shared store and deletes cookies.txt and the browser profile. Returns
// what could not be deleted (UTF-8).
std::vector<std::string> Logout(const std::filesystem::path& programFolder);

}  // namespace pelgrane::login
