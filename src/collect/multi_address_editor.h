#pragma once
// The multi-address editor behind a double-click on the address box: one item address
// a line. Texts are GBK; lines are separated by CR LF.
#include <string>
#include <string_view>

namespace pelgrane::collect {

// What the editor shows when it opens: the pasted addresses without surrounding blanks.
std::string EditorInitialText(std::string_view pastedAddresses);

// Number of pieces the text splits into at CR LF; 0 for an empty text.
int CountEditorLines(std::string_view editorText);

// The counter's format "当前共：[%d]行", shown as it is until the first change.
const std::string& LineCounterFormat();
// The counter after a change: the format with %d replaced by CountEditorLines.
std::string LineCounterText(std::string_view editorText);

// "确定保存": trimmed of blanks, one leading and one trailing CR LF dropped, then every
// empty or whitespace-only line removed.
std::string NormaliseMultiAddressText(std::string_view editorText);

// Top text of the editor, with an example item page address on `taobaoItemHost`.
std::string EditorPromptText(std::string_view taobaoItemHost);

}  // namespace pelgrane::collect
