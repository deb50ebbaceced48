#include "collect/add_to_list.h"

#include "collect/list_page_reader.h"
#include "collect/single_item_add.h"
#include "text/gbk_search.h"

namespace pelgrane::collect {

void AddToList(AddressBox& box, ListSource& source, const CollectEnvironment& environment,
               const PageRangeQuestion& askPageRange) {
  if (text::TrimBlanks(box.Text()).empty()) return;
  source.listKey.clear();
  source.listKind = 0;
  if (box.Mode() == CollectMode::SingleItem) {
    AddSingleItems(box, environment);
    return;
  }
  // Copies: while a page request waits the front end runs its events, which may edit the box.
  const std::string address = box.Text();
  const CollectMode mode = box.Mode();
  if (!AnalyseListAddress(address, mode, source, environment)) return;
  if (source.totalPages > kPagesWithoutQuestion) {
    const std::optional<PageRange> range = askPageRange ? askPageRange(source.totalPages) : std::nullopt;
    // A range the rules refuse is never read, whichever front end supplied it.
    if (!range || CheckPageRange(*range, source.totalPages) != PageRangeVerdict::Accepted) return;
    ApplyPageRange(source, *range);
  }
  ReadListPages(1, mode, source, environment);
}

}  // namespace pelgrane::collect
