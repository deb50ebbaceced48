#pragma once
// The spreadsheet view of the job list ("用EXCEL打开宝贝列表"): the list written as a
// workbook that the window then opens with the user's spreadsheet program.
#include <filesystem>
#include <vector>

#include "collect/job_list.h"

namespace pelgrane::collect {

// <program folder>/temp.xlsx; every view overwrites it.
std::filesystem::path ListWorkbookPath(const std::filesystem::path& programFolder);

// Row 1 holds "宝贝名称", "宝贝价格", "宝贝地址"; then one row per job row with its title,
// price and address (not the id). Every cell has the text number format "@", so that
// ids and prices stay text. False when the workbook cannot be written; the caller then
// opens nothing rather than an older copy.
bool WriteListWorkbook(const std::vector<JobRow>& rows, const std::filesystem::path& file);

}  // namespace pelgrane::collect
