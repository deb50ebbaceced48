#include "collect/single_item_add.h"

#include <vector>

#include "collect/address_recognition.h"
#include "collect/collect_texts.h"
#include "collect/item_id.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::collect {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(text.substr(from));
  return lines;
}

bool IsBlank(const std::string& value) { return text::TrimBlanks(value).empty(); }

}  // namespace

void AddSingleItems(AddressBox& box, const CollectEnvironment& environment) {
  if (box.Text() != PastedMarkerText()) box.SetPastedAddresses(box.Text());
  for (const std::string& line : SplitLines(box.PastedAddresses())) {
    const std::string address = text::TrimBlanks(line);
    const std::string page = text::DecodePageText(environment.fetchPage(address));
    const std::string id = ItemIdFromPage(page);
    // An id that is not all digits (page text can put anything between the markers, line
    // breaks included) is no id: it would travel on into request heads.
    const std::string title = IsItemId(id) ? ItemTitleFromPage(page) : std::string();
    if (!IsItemId(id) || IsBlank(title)) {
      environment.log->AppendLogLine(Gbk("  地址不正确，未识别到宝贝！"));
      return;
    }
    environment.jobList->AppendRow({title, "", address, id});
  }
  environment.log->AppendLogLine(Gbk("  宝贝列表完成 【共提取了：  ") +
                                 std::to_string(environment.jobList->RowCount()) + Gbk("  个宝贝】"));
}

}  // namespace pelgrane::collect
