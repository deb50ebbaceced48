#include "collect/list_file.h"

#include "app/whole_file.h"
#include "collect/item_id.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::collect {

namespace {

constexpr std::string_view kSeparator = "||";

// Splits at "||" without ever matching inside a double-byte character.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text::FindText(line, kSeparator, start);
        if (at == text::npos) break;
        fields.push_back(line.substr(start, at - start));
        start = at + kSeparator.size();
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::string FileNameForMessage(const std::filesystem::path& file) { return text::Utf8ToGbk(file.string()); }

}  // namespace

std::vector<JobRow> ParseListText(std::string_view text) {
    std::vector<JobRow> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        const auto fields = SplitFields(line);
        if (fields.size() != 4) continue;
        // An id is digits; an empty one is kept (the run drops such rows), anything else is
        // skipped like a malformed line.
        if (!fields[1].empty() && !IsItemId(fields[1])) continue;
        rows.push_back({std::string(fields[0]), std::string(fields[2]), std::string(fields[3]),
                        std::string(fields[1])});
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
        return {false, app::Notice{text::Utf8ToGbk("提示"),
                                   text::Utf8ToGbk("无法读取宝贝列表文件：") + FileNameForMessage(file)}};
    list.ReplaceRows(ParseListText(*bytes));
    return {true, app::Notice{text::Utf8ToGbk("温馨提示："), text::Utf8ToGbk("已经成功导入宝贝列表！")}};
}

ListFileOutcome ExportList(const JobList& list, const std::filesystem::path& file) {
    const std::vector<JobRow> rows = list.Rows();
    if (rows.empty()) return {};
    if (!app::WriteWholeFile(file, ComposeListText(rows)))
        return {false, app::Notice{text::Utf8ToGbk("提示"),
                                   text::Utf8ToGbk("无法写入宝贝列表文件：") + FileNameForMessage(file)}};
    return {true, app::Notice{"", text::Utf8ToGbk("宝贝列表已经成功导出！")}};
}

}  // namespace pelgrane::collect
