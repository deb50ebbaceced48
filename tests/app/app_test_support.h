#pragma once
// Helpers for the app-core tests: a private temporary folder and GBK literals.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/whole_file.h"
#include "text/charset.h"

namespace pelgrane::app::testing {

inline std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelgrane-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) { return ReadWholeFile(file).value_or("<missing>"); }

}  // namespace pelgrane::app::testing
