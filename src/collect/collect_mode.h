#pragma once
// What "添加到列表" expects in the address box, and the box's own rules: hint texts that
// clear on a click and come back when the box is left empty, and the addresses pasted
// through the multi-address editor. All texts are GBK.
#include <string>
#include <string_view>

namespace pelgrane::collect {

enum class CollectMode { SingleItem, List, Shop };

// "单品", "列表" or "店铺".
std::string CollectModeText(CollectMode mode);

// The box text that stands for the pasted addresses: "已粘贴多行地址".
const std::string& PastedMarkerText();

// The hint the box shows in `mode`; in single-item mode it depends on whether
// addresses have been pasted through the multi-address editor.
std::string HintText(CollectMode mode, std::string_view pastedAddresses);

// True for the three hints that a left-button press removes (not the pasted marker).
bool IsRemovableHint(std::string_view boxText);

// What the front end does after an address-box event.
enum class BoxAction {
  None,
  SelectAll,               // select the whole box text, so that a paste replaces it
  OpenMultiAddressEditor,  // open the editor (modal) with MultiAddressEditorText()
};

// The address box and the collection state the window owns. Starts in single-item
// mode, showing the single-item hint, with no pasted addresses.
class AddressBox {
 public:
  AddressBox();

  CollectMode Mode() const { return mode_; }
  const std::string& Text() const { return text_; }
  const std::string& PastedAddresses() const { return pastedAddresses_; }

  // The user typed or pasted into the box.
  void SetText(std::string text) { text_ = std::move(text); }
  void SetPastedAddresses(std::string addresses) { pastedAddresses_ = std::move(addresses); }
  // Run at the end of a package run: the pasted addresses are forgotten.
  void ClearPastedAddresses() { pastedAddresses_.clear(); }

  // Header commands 1 to 3. Choosing the current mode again leaves the box alone.
  void SetCollectMode(CollectMode mode);

  // Left button pressed: a removable hint empties the box.
  void OnLeftButtonPressed();
  // Left button released: the whole text gets selected.
  BoxAction OnLeftButtonReleased() const { return BoxAction::SelectAll; }
  // Focus lost: an empty box gets the hint of the current mode back.
  void OnFocusLost();
  // Double-click: the multi-address editor opens.
  BoxAction OnDoubleClick() const { return BoxAction::OpenMultiAddressEditor; }
  // What the editor shows when it opens.
  std::string MultiAddressEditorText() const;

  // "确定保存" of the multi-address editor (opened by a double-click on the box):
  // the normalised editor text becomes the pasted addresses; when there are any, the
  // box shows the pasted marker.
  void AcceptMultiAddress(std::string_view editorText);

 private:
  CollectMode mode_ = CollectMode::SingleItem;
  std::string text_;
  std::string pastedAddresses_;
};

}  // namespace pelgrane::collect
