#include "app/save_path.h"

#include "text/charset.h"

namespace pelgrane::app {

SavePathChoice ChooseSavePath(std::string_view chosenPath, char separator) {
  SavePathChoice choice;
  std::string path(chosenPath);
  if (path.find('.') == std::string::npos) path += ".csv";
  choice.boxText = path;

  // '.' and the separators are ASCII and never part of a multi-byte UTF-8 character. Windows
  // takes "/" as well as its own "\", and Qt's file dialogs answer with "/" there.
  const std::string separators = separator == '/' ? std::string("/") : std::string{separator, '/'};
  const std::size_t lastSeparator = path.find_last_of(separators);
  const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  choice.packageFolder = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const std::size_t lastDot = name.rfind('.');
  // A name without any dot has no base name: the only dot was in a folder name.
  choice.packageBaseName = lastDot == std::string::npos ? std::string() : name.substr(0, lastDot);

  // A base name of dots alone ("..", ".") would make the picture folder the parent folder
  // or the package folder itself: refused like an empty one.
  const bool onlyDots = choice.packageBaseName.find_first_not_of('.') == std::string::npos;
  if (onlyDots) {
    choice.boxText.clear();
    choice.packageBaseName.clear();
    choice.notice = Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("请检查文件名是否正确！")};
  }
  return choice;
}

}  // namespace pelgrane::app
