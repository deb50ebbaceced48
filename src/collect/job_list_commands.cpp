/*
 * Thin calls into JobList, which does the locking; the only rule kept here is the case-sensitive
 * scheme prefix an address needs to be opened.
 */
#include "collect/job_list_commands.h"

namespace pelgrane::collect {

std::size_t DeleteSelected(JobList& list) { return list.DeleteSelectedByTitle(); }

void ClearList(JobList& list) { list.DeleteAllRows(); }

std::string CurrentRowText(const JobList& list, JobColumn column) { return list.CurrentCell(column); }

std::string AddressToOpen(const JobList& list) {
  std::string address = CurrentRowText(list, JobColumn::Address);
  if (address.starts_with("http://") || address.starts_with("https://")) return address;
  return {};
}

}  // namespace pelgrane::collect
