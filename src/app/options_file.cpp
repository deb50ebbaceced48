/*
 * Names the options file and creates it with default content when there is none.
 */
#include "app/options_file.h"

#include "app/whole_file.h"
#include "text/charset.h"

namespace pelgrane::app {

std::filesystem::path OptionsFilePath(const std::filesystem::path& programFolder) {
  return programFolder / "options" / "options.ini";
}

std::string DefaultOptionsContent() {
  return text::Utf8ToGbk(
      "[DL_PIC]\r\n"
      "download=真\r\n"
      "taobao_only=假\r\n"
      "fall=3\r\n"
      "qcl=1\r\n"
      "qcllr=\r\n"
      "zly=2\r\n"
      "xsby=2\r\n"
      "[SAVE]\r\n"
      "type=5");
}

bool EnsureOptionsFile(const std::filesystem::path& programFolder) {
  const std::filesystem::path file = OptionsFilePath(programFolder);
  std::error_code error;
  // Returning here keeps the user's saved choices from being overwritten by the defaults.
  if (std::filesystem::exists(file, error)) return true;
  // The error is not examined: without the folder the file cannot be opened, and WriteWholeFile
  // returns false.
  std::filesystem::create_directories(file.parent_path(), error);
  return WriteWholeFile(file, DefaultOptionsContent());
}

}  // namespace pelgrane::app
