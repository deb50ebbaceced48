#pragma once
// The six header commands (toolbar buttons and "功能菜单" entries): what each one shows in the
// banner, which tab it opens and which collect mode it sets.
#include <QString>
#include <optional>

#include "collect/collect_mode.h"

namespace pelgrane::ui {

// The banner's background picture for each view.
enum class BannerPicture { SingleItem, List, Shop, Settings, Help };

enum class MainTab { Collect = 0, Settings = 1, Help = 2 };

struct HeaderCommandInfo {
  int number = 0;  // 1..6
  QString toolbarCaption;
  QString menuCaption;
  std::optional<BannerPicture> picture;  // none for "退出系统"
  QString bannerText;                    // empty for "使用帮助" (the banner text is emptied)
  std::optional<MainTab> tab;
  std::optional<collect::CollectMode> mode;
  QString addressLabel;  // the address label caption that goes with the mode
  bool exits = false;    // opens the exit confirmation
};

// Commands 1 to 6; anything else gives nothing.
std::optional<HeaderCommandInfo> HeaderCommandFor(int number);

}  // namespace pelgrane::ui
