#pragma once
// Whether a run may write its pictures under a folder. The descriptions refer to their pictures
// by the folder's full path inside a quoted attribute, in GBK: a '"' would close the attribute
// early, and a character GBK lacks would become '?' there while the files keep the real name.
#include <optional>
#include <string_view>

#include "app/notice.h"

namespace pelgrane::app {

// The notice that refuses the run, or nothing when the folder can be referred to. `pictureFolder`
// is the absolute picture folder the run would use (UTF-8).
std::optional<Notice> PictureFolderProblem(std::string_view pictureFolder);

}  // namespace pelgrane::app
