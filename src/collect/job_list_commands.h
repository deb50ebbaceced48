#pragma once
// The user's commands on the job list that need no file: delete, clear, and the texts of
// the current row for the copy and open commands.
#include <cstddef>
#include <string>

#include "collect/job_list.h"

namespace pelgrane::collect {

// "删除" / "删除选中宝贝": removes rows by the titles of the selected rows, topmost
// match first (see JobList::DeleteSelectedByTitle). Returns the number removed.
std::size_t DeleteSelected(JobList& list);

// "清空": removes every row.
void ClearList(JobList& list);

// A cell of the current row; empty with no current row ("复制宝贝名称" copies the title,
// "复制宝贝地址" the address).
std::string CurrentRowText(const JobList& list, JobColumn column);

// "用IE打开宝贝链接": the current row's address when it begins with "http://" or
// "https://"; empty otherwise, and then nothing is opened.
std::string AddressToOpen(const JobList& list);

}  // namespace pelgrane::collect
