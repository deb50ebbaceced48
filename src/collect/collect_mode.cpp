/*
 * Holds the address box's text, its collect mode and the addresses pasted through the editor, and
 * keeps the three in step. HintText picks the text for a mode, and both a mode change and a lost
 * focus go through it. A hint is ordinary box text, recognised only by comparing it with the fixed
 * hints.
 */
#include "collect/collect_mode.h"

#include "collect/collect_texts.h"
#include "collect/multi_address_editor.h"

namespace pelgrane::collect {

std::string CollectModeText(CollectMode mode) {
  switch (mode) {
    case CollectMode::SingleItem:
      return Gbk("单品");
    case CollectMode::List:
      return Gbk("列表");
    case CollectMode::Shop:
      return Gbk("店铺");
  }
  return {};
}

// Returning a reference is sound because Gbk keeps its converted texts in a static cache.
const std::string& PastedMarkerText() { return Gbk("已粘贴多行地址"); }

namespace {

const std::string& SingleItemHint() { return Gbk("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"); }
const std::string& ListHint() { return Gbk("请粘贴列表地址"); }
const std::string& ShopHint() { return Gbk("请粘贴店铺地址"); }

}  // namespace

std::string HintText(CollectMode mode, std::string_view pastedAddresses) {
  switch (mode) {
    case CollectMode::SingleItem:
      return pastedAddresses.empty() ? SingleItemHint() : PastedMarkerText();
    case CollectMode::List:
      return ListHint();
    case CollectMode::Shop:
      return ShopHint();
  }
  return {};
}

bool IsRemovableHint(std::string_view boxText) {
  return boxText == SingleItemHint() || boxText == ListHint() || boxText == ShopHint();
}

AddressBox::AddressBox() : text_(SingleItemHint()) {}

void AddressBox::SetCollectMode(CollectMode mode) {
  // Compares before mode_ is overwritten. A real change replaces whatever the box held, typed text
  // included; pastedAddresses_ survives, so returning to single-item mode shows the marker again.
  if (mode != mode_) text_ = HintText(mode, pastedAddresses_);
  mode_ = mode;
}

void AddressBox::OnLeftButtonPressed() {
  if (IsRemovableHint(text_)) text_.clear();
}

void AddressBox::OnFocusLost() {
  // Blanks count as content here, so a box holding only spaces gets no hint.
  if (text_.empty()) text_ = HintText(mode_, pastedAddresses_);
}

std::string AddressBox::MultiAddressEditorText() const { return EditorInitialText(pastedAddresses_); }

void AddressBox::AcceptMultiAddress(std::string_view editorText) {
  pastedAddresses_ = NormaliseMultiAddressText(editorText);
  if (!pastedAddresses_.empty()) text_ = PastedMarkerText();
}

}  // namespace pelgrane::collect
