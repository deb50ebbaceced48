#pragma once
// Item list files (".txt"): GBK text, one item a line ended by CR LF, the fields
// title||id||price||address. Files are read and written whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/notice.h"
#include "collect/job_list.h"

namespace pelgrane::collect {

// The rows of a list file, in file order, fields untrimmed. Lines end with CR LF (bare LF
// only in a file without any CR LF). A line with three or more "||" is a row: its last
// three separate id, price and address, everything before them is the title. In a CR LF
// file, lines without any "||" are the first lines of the next row's title (titles can hold
// line breaks); other lines are skipped. So an exported list imports back into its rows.
// A row whose id is neither empty nor all digits is skipped.
std::vector<JobRow> ParseListText(std::string_view text);

// One line per row in file field order, ended by CR LF; blanks at both ends of the
// whole text are removed (a leading blank of the first title is lost).
std::string ComposeListText(const std::vector<JobRow>& rows);

struct ListFileOutcome {
  bool done = false;                  // the list was imported / the file was written
  std::optional<app::Notice> notice;  // the message box to show, if any
};

// "导入列表" after the dialog: replaces the list with the file's rows and reports
// "已经成功导入宝贝列表！" (also when no line was usable). A file that cannot be read
// leaves the list as it was and reports why.
ListFileOutcome ImportList(JobList& list, const std::filesystem::path& file);

// "导出列表" after the dialog (the window asks for a file only when the list has rows):
// writes the list and reports "宝贝列表已经成功导出！". An empty list writes nothing and
// reports nothing; a write failure is reported.
ListFileOutcome ExportList(const JobList& list, const std::filesystem::path& file);

}  // namespace pelgrane::collect
