#include "collect/list_workbook.h"

#include <xlsxwriter.h>

#include <string>

#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::collect {

namespace {

// A cell holds at most 32767 characters; cut longer UTF-8 text at a character boundary.
std::string CellText(const std::string& gbk) {
  constexpr std::size_t kMaxCellBytes = 32767;
  std::string utf8 = text::GbkToUtf8(gbk);
  if (utf8.size() <= kMaxCellBytes) return utf8;
  std::size_t cut = kMaxCellBytes;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  utf8.resize(cut);
  return utf8;
}

}  // namespace

std::filesystem::path ListWorkbookPath(const std::filesystem::path& programFolder) {
  return programFolder / "temp.xlsx";
}

bool WriteListWorkbook(const std::vector<JobRow>& rows, const std::filesystem::path& file) {
  // The library takes UTF-8 file names on every system.
  lxw_workbook* workbook = workbook_new(platform::Utf8FromPath(file).c_str());
  if (workbook == nullptr) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* textFormat = workbook_add_format(workbook);
  if (sheet == nullptr || textFormat == nullptr) {
    workbook_close(workbook);
    return false;
  }
  // Built-in number format 49 is "@", the text format: ids and prices stay text.
  format_set_num_format_index(textFormat, 49);
  worksheet_set_column(sheet, 0, 0, 60, textFormat);
  worksheet_set_column(sheet, 1, 1, 12, textFormat);
  worksheet_set_column(sheet, 2, 2, 50, textFormat);

  bool ok = true;
  auto write = [&](lxw_row_t row, lxw_col_t column, const std::string& utf8) {
    ok = worksheet_write_string(sheet, row, column, utf8.c_str(), textFormat) == LXW_NO_ERROR && ok;
  };
  write(0, 0, "宝贝名称");
  write(0, 1, "宝贝价格");
  write(0, 2, "宝贝地址");
  lxw_row_t excelRow = 1;
  for (const JobRow& row : rows) {
    write(excelRow, 0, CellText(row.title));
    write(excelRow, 1, CellText(row.price));
    write(excelRow, 2, CellText(row.address));
    ++excelRow;
  }
  return workbook_close(workbook) == LXW_NO_ERROR && ok;
}

}  // namespace pelgrane::collect
