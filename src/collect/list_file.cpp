#include "collect/list_file.h"

#include <array>
#include <optional>

#include "app/whole_file.h"
#include "collect/item_id.h"
#include "platform/utf8_path.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::collect {

namespace {

constexpr std::string_view kSeparator = "||";

// Where the title ends and the id, price and address begin: the last three "||" of the
// line, found byte by byte from its end. The title is the one field that can hold "||", a
// cut-off character or a character whose second byte is "|" (it comes from page text), so
// every separator left over belongs to it; the id is digits and the address and price come
// from link and price texts.
std::optional<std::array<std::size_t, 3>> LastThreeSeparators(std::string_view line) {
  std::array<std::size_t, 3> at{};
  std::size_t limit = line.size();  // a separator must end at or before this
  for (int n = 2; n >= 0; --n) {
    std::size_t i = limit;
    for (;;) {
      if (i < kSeparator.size()) return std::nullopt;
      i -= 1;
      if (line[i - 1] == '|' && line[i] == '|') break;
    }
    at[static_cast<std::size_t>(n)] = i - 1;
    limit = i - 1;
  }
  return at;
}

std::string FileNameForMessage(const std::filesystem::path& file) {
  return text::Utf8ToGbk(platform::Utf8FromPath(file));
}

}  // namespace

std::vector<JobRow> ParseListText(std::string_view text) {
  // Lines end with CR LF; only a file without any CR LF is read as bare-LF lines. A title
  // may hold LF or CR on its own either way.
  const bool crLfLines = text.find("\r\n") != std::string_view::npos;
  const std::string_view lineEnd = crLfLines ? "\r\n" : "\n";
  std::vector<JobRow> rows;
  // A title may hold CR LF too (it is a page's whole title text): in a CR LF file a line
  // without any separator is the start of the next row's title.
  std::optional<std::string> titleStart;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(lineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + lineEnd.size();
    const auto separators = LastThreeSeparators(line);
    if (!separators) {
      if (crLfLines && line.find(kSeparator) == std::string_view::npos) {
        titleStart = titleStart ? *titleStart + "\r\n" + std::string(line) : std::string(line);
      } else {
        titleStart.reset();  // a line with another number of fields is skipped
      }
      continue;
    }
    const auto [idAt, priceAt, addressAt] = *separators;
    const std::size_t width = kSeparator.size();
    const std::string_view id = line.substr(idAt + width, priceAt - idAt - width);
    // An id is digits; an empty one is kept (the run drops such rows), anything else is
    // skipped like a malformed line.
    if (!id.empty() && !IsItemId(id)) {
      titleStart.reset();
      continue;
    }
    std::string title = titleStart ? *titleStart + "\r\n" : std::string();
    title.append(line.substr(0, idAt));
    titleStart.reset();
    rows.push_back({std::move(title), std::string(line.substr(priceAt + width, addressAt - priceAt - width)),
                    std::string(line.substr(addressAt + width)), std::string(id)});
  }
  return rows;
}

std::string ComposeListText(const std::vector<JobRow>& rows) {
  std::string text;
  for (const JobRow& row : rows) {
    text.append(row.title).append(kSeparator).append(row.id).append(kSeparator);
    text.append(row.price).append(kSeparator).append(row.address).append("\r\n");
  }
  return text::TrimBlanks(text);
}

ListFileOutcome ImportList(JobList& list, const std::filesystem::path& file) {
  const auto bytes = app::ReadWholeFile(file);
  if (!bytes)
    return {false,
            app::Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("无法读取宝贝列表文件：") + FileNameForMessage(file)}};
  list.ReplaceRows(ParseListText(*bytes));
  return {true, app::Notice{text::Utf8ToGbk("温馨提示："), text::Utf8ToGbk("已经成功导入宝贝列表！")}};
}

ListFileOutcome ExportList(const JobList& list, const std::filesystem::path& file) {
  const std::vector<JobRow> rows = list.Rows();
  if (rows.empty()) return {};
  if (!app::WriteWholeFile(file, ComposeListText(rows)))
    return {false,
            app::Notice{text::Utf8ToGbk("提示"), text::Utf8ToGbk("无法写入宝贝列表文件：") + FileNameForMessage(file)}};
  return {true, app::Notice{"", text::Utf8ToGbk("宝贝列表已经成功导出！")}};
}

}  // namespace pelgrane::collect
