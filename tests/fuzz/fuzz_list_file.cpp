// List-file import: any file content gives rows, and an exported list imports back into the
// same number of rows with the same ids.
#include <cstdint>

#include "collect/item_id.h"
#include "collect/list_file.h"
#include "fuzz_support.h"

using namespace pelgrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<collect::JobRow> rows = collect::ParseListText(text);
  for (const collect::JobRow& row : rows) {
    // Kept untrimmed, but digits apart from blanks at either end.
    fuzz::Check(row.id.empty() || collect::IsItemId(row.id), "an imported id is not an item id");
  }
  const std::vector<collect::JobRow> again = collect::ParseListText(collect::ComposeListText(rows));
  fuzz::Check(again.size() == rows.size(), "an exported list imports back into a different number of rows");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    fuzz::Check(again[i].id == rows[i].id && again[i].price == rows[i].price && again[i].address == rows[i].address,
                "an exported row imports back with other fields");
  }
  return 0;
}
