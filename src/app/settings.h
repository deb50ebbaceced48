#pragma once
// The settings page "宝贝采集设置" as plain state, and the two commands that move it to
// and from the options file. The window mirrors SettingsPage into its widgets; the
// command line uses it directly.
#include <array>
#include <filesystem>
#include <string>

#include "app/notice.h"

namespace pelgrane::app {

// The three hyperlink radio buttons; None when none of them is selected.
enum class LinkHandling { None = 0, Leave = 1, Remove = 2, Replace = 3 };

// The two version radio buttons; None when neither is selected.
enum class FormatChoice { None = 0, Version4 = 4, Version5 = 5 };

// What the settings page shows. Texts are GBK. Before the first load nothing is
// selected and the combo box is empty.
struct SettingsPage {
  bool downloadPictures = false;  // "下载描述图片("
  int failureIndex = -1;          // failure combo box: 0..2, -1 = no item
  std::string failureText;        // the combo box text
  LinkHandling linkHandling = LinkHandling::None;
  std::string replacementLink;         // the box after "将描述中超链接替换为："
  bool tmallCustomToStandard = false;  // zdyzbb
  bool dropPromoTables = false;        // qccx
  bool trimLongSaleNames = false;      // zly
  bool dropSaleProperties = false;     // xsby
  bool dropSaleAliases = false;        // bmby
  FormatChoice format = FormatChoice::None;
};

// The three options the engine takes from the saved state, not from the page: they
// change only through LoadSettings and SaveSettings.
struct MirroredSettings {
  bool downloadDescriptionPictures = true;
  int pictureFailurePolicy = 3;  // 1 keep, 2 delete, 3 retry then delete
  int formatVersion = 5;         // Taobao Assistant 4.x or 5.x
};

struct SettingsState {
  SettingsPage page;
  MirroredSettings mirrored;
};

// The failure combo box items (GBK): "保持不变", "删除图片", "重新下载 仍失败删除".
const std::array<std::string, 3>& FailureComboItems();

// Selects combo item `index` (0..2): index and text together, as choosing it does.
void SelectFailureItem(SettingsPage& page, int index);

// Fills the page and the mirrored fields from the options file. A missing file or key
// gives the defaults; a `fall` or `qcl` value that selects nothing leaves the combo box,
// the policy or the radio buttons as they were.
void LoadSettings(const std::filesystem::path& optionsFile, SettingsState& state);

struct SaveOutcome {
  bool completed = false;  // false when one of the two checks stopped the save
  Notice notice;           // the message box to show in either case
};

// "保存配置": writes key by key in the fixed order and updates the mirrored fields. A
// check that fails stops the save; the keys written before it stay written.
SaveOutcome SaveSettings(const std::filesystem::path& optionsFile, SettingsState& state);

}  // namespace pelgrane::app
