/*
 * Moves the settings between the options file, the page state and the mirrored fields. Loading
 * parses the file once and turns key values into selections; saving goes the other way, rewriting
 * the file for each key through WriteProfileString. Both update a mirrored field right beside its
 * page or file counterpart, so a save that stops early leaves the fields after that point at their
 * old values. Chinese texts are compared and stored as GBK bytes.
 */
#include "app/settings.h"

#include "app/ini_document.h"
#include "app/profile_strings.h"
#include "app/whole_file.h"
#include "text/charset.h"

namespace pelgrane::app {

namespace {

constexpr std::string_view kPictureSection = "DL_PIC";
constexpr std::string_view kSaveSection = "SAVE";

const std::string& GbkTrue() {
  static const std::string value = text::Utf8ToGbk("真");
  return value;
}

const std::string& GbkFalse() {
  static const std::string value = text::Utf8ToGbk("假");
  return value;
}

// A check-box key: empty or "2" is unticked, anything else ticked.
bool TickedFrom(const std::string& value) { return !(value.empty() || value == "2"); }

// Inverse of TickedFrom: "2" reads back as unticked and "1" as ticked.
const char* CheckValue(bool ticked) { return ticked ? "1" : "2"; }

}  // namespace

const std::array<std::string, 3>& FailureComboItems() {
  static const std::array<std::string, 3> items = {text::Utf8ToGbk("保持不变"), text::Utf8ToGbk("删除图片"),
                                                   text::Utf8ToGbk("重新下载 仍失败删除")};
  return items;
}

void SelectFailureItem(SettingsPage& page, int index) {
  page.failureIndex = index;
  // An index outside 0..2 empties the text, which makes SaveSettings stop at its first check.
  page.failureText = (index >= 0 && index < 3) ? FailureComboItems()[static_cast<std::size_t>(index)] : std::string();
}

void LoadSettings(const std::filesystem::path& optionsFile, SettingsState& state) {
  // The file is read once; nothing else writes it between these reads.
  const auto bytes = ReadWholeFile(optionsFile);
  // An unreadable file is parsed as empty text, so the reads below find no keys and give their
  // fallbacks.
  const IniDocument document = IniDocument::Parse(bytes ? *bytes : std::string());
  auto read = [&](std::string_view section, std::string_view key, std::string_view fallback = {}) {
    const auto value = document.Get(section, key);
    return value ? *value : std::string(fallback);
  };
  SettingsPage& page = state.page;
  MirroredSettings& mirrored = state.mirrored;

  // A missing key counts as true through the fallback; a present value other than the GBK true
  // word, "1" for instance, counts as false.
  const bool download = read(kPictureSection, "download", GbkTrue()) == GbkTrue();
  page.downloadPictures = download;
  mirrored.downloadDescriptionPictures = download;

  const std::string fall = read(kPictureSection, "fall");
  // The stored number is the combo index plus one: "3" or an empty value selects index 2 with
  // policy 3, "1" selects index 0. A value such as "7" matches neither branch and changes nothing.
  if (fall.empty() || fall == "3") {
    SelectFailureItem(page, 2);
    mirrored.pictureFailurePolicy = 3;
  } else if (fall == "1" || fall == "2") {
    SelectFailureItem(page, fall == "1" ? 0 : 1);
    mirrored.pictureFailurePolicy = fall == "1" ? 1 : 2;
  }

  const std::string qcl = read(kPictureSection, "qcl");
  // An empty value selects Remove, while the content written by DefaultOptionsContent holds "1"
  // and so selects Leave.
  if (qcl.empty() || qcl == "2")
    page.linkHandling = LinkHandling::Remove;
  else if (qcl == "1")
    page.linkHandling = LinkHandling::Leave;
  else if (qcl == "3")
    page.linkHandling = LinkHandling::Replace;

  page.replacementLink = read(kPictureSection, "qcllr");
  page.trimLongSaleNames = TickedFrom(read(kPictureSection, "zly"));
  page.dropSaleProperties = TickedFrom(read(kPictureSection, "xsby"));
  // This key and the two after it are not in the default options content; until the first
  // completed save they read as empty, hence unticked.
  page.dropSaleAliases = TickedFrom(read(kPictureSection, "bmby"));
  page.dropPromoTables = TickedFrom(read(kPictureSection, "qccx"));
  page.tmallCustomToStandard = TickedFrom(read(kPictureSection, "zdyzbb"));

  // Only "4" selects version 4; a missing or unknown value gives version 5.
  const bool version4 = read(kSaveSection, "type") == "4";
  page.format = version4 ? FormatChoice::Version4 : FormatChoice::Version5;
  mirrored.formatVersion = version4 ? 4 : 5;
}

SaveOutcome SaveSettings(const std::filesystem::path& optionsFile, SettingsState& state) {
  const SettingsPage& page = state.page;
  MirroredSettings& mirrored = state.mirrored;
  // Writing errors are not reported, as with the profile-string functions.
  auto write = [&](std::string_view section, std::string_view key, std::string_view value) {
    WriteProfileString(optionsFile, section, key, value);
  };

  // Written before the first check, so this choice is kept even when the save is then refused.
  write(kPictureSection, "download", page.downloadPictures ? GbkTrue() : GbkFalse());
  mirrored.downloadDescriptionPictures = page.downloadPictures;

  if (page.failureText.empty()) return {false, {"", text::Utf8ToGbk("请设置图片下载失败处理方式")}};
  const auto& items = FailureComboItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The text decides, not failureIndex. The second item, i = 1, stores "2", which LoadSettings
    // turns back into index 1. A text equal to no item leaves both the key and the policy
    // unchanged.
    if (page.failureText == items[i]) {
      const int policy = static_cast<int>(i) + 1;
      write(kPictureSection, "fall", std::to_string(policy));
      mirrored.pictureFailurePolicy = policy;
      break;
    }
  }

  if (page.linkHandling == LinkHandling::Leave) {
    write(kPictureSection, "qcl", "1");
  } else if (page.linkHandling == LinkHandling::Remove) {
    write(kPictureSection, "qcl", "2");
  } else {
    write(kPictureSection, "qcl", "3");
    // By now "qcl" already holds "3". Stopping here keeps the old "qcllr" and leaves the check-box
    // keys and the format unwritten.
    if (page.replacementLink.empty()) return {false, {"", text::Utf8ToGbk("请填写待替换链接！")}};
    write(kPictureSection, "qcllr", page.replacementLink);
  }

  write(kPictureSection, "zly", CheckValue(page.trimLongSaleNames));
  write(kPictureSection, "xsby", CheckValue(page.dropSaleProperties));
  write(kPictureSection, "bmby", CheckValue(page.dropSaleAliases));
  write(kPictureSection, "qccx", CheckValue(page.dropPromoTables));
  write(kPictureSection, "zdyzbb", CheckValue(page.tmallCustomToStandard));

  const bool version4 = page.format == FormatChoice::Version4;
  write(kSaveSection, "type", version4 ? "4" : "5");
  mirrored.formatVersion = version4 ? 4 : 5;

  return {true, {text::Utf8ToGbk("提示"), text::Utf8ToGbk("已经保存！")}};
}

}  // namespace pelgrane::app
