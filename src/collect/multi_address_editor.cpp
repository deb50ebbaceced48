/*
 * Prepares the editor's text for display and tidies it again on saving; no state is kept between
 * calls.
 */
#include "collect/multi_address_editor.h"

#include "collect/collect_texts.h"
#include "text/gbk_search.h"
#include "text/line_regex.h"

namespace pelgrane::collect {

std::string EditorInitialText(std::string_view pastedAddresses) { return text::TrimBlanks(pastedAddresses); }

int CountEditorLines(std::string_view editorText) {
  if (editorText.empty()) return 0;
  int pieces = 1;
  // Each search resumes behind the CR LF just found. A final CR LF still opens an empty last
  // piece, so "a\r\nb\r\n" counts as 3.
  for (std::size_t at = editorText.find("\r\n"); at != std::string_view::npos; at = editorText.find("\r\n", at + 2)) {
    ++pieces;
  }
  return pieces;
}

const std::string& LineCounterFormat() { return Gbk("当前共：[%d]行"); }

std::string LineCounterText(std::string_view editorText) {
  return text::ReplaceText(LineCounterFormat(), "%d", std::to_string(CountEditorLines(editorText)));
}

std::string NormaliseMultiAddressText(std::string_view editorText) {
  std::string result = text::TrimBlanks(editorText);
  if (result.starts_with("\r\n")) result.erase(0, 2);
  if (result.ends_with("\r\n")) result.erase(result.size() - 2);
  text::RegexSearch emptyLines;
  // A match runs from one line's LF to a later CR. Removing it joins the CR before it to the LF
  // after it, so "a\r\n  \r\nb" becomes "a\r\nb".
  emptyLines.Search("\\n\\s*\\r", result);
  return emptyLines.Replace("");
}

std::string EditorPromptText(std::string_view taobaoItemHost) {
  return Gbk("请输入宝贝连接,每行一个，必须要加http://") + "\r\nhttp://" + std::string(taobaoItemHost) +
         "/item.htm?id=520000000000";
}

}  // namespace pelgrane::collect
