#pragma once
// Where an item's description pictures go: a folder named after the title inside the run's
// picture folder. On disk the names are UTF-8; the descriptions refer to the same places in
// GBK text, so both forms are made from the same sanitised GBK name.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelgrane::media {

// The longest file name (in bytes of its UTF-8 form) the file system takes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The title without the characters a folder name cannot or should not hold ("/", "\", ".",
// "%", blank, ":", tab, "*", "?", '"', ">", "<", "|", and NUL), walked by GBK characters so that
// the second byte of a Chinese character is never taken for one of them; then cut by whole
// characters so that its UTF-8 form fits kMaxFileNameBytes. GBK in, GBK out; may be empty.
std::string SanitiseFolderName(std::string_view title);

struct PicturePlace {
  std::filesystem::path disk;  // the folder on disk
  std::string reference;       // the same folder as the descriptions name it (GBK), no trailing "/"
};

// pictureFolder (UTF-8) + "/" + SanitiseFolderName(title); the picture folder itself when that
// name is empty.
PicturePlace ItemPictureFolder(const std::string& pictureFolder, std::string_view title);

}  // namespace pelgrane::media
