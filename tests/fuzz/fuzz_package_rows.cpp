// Row rendering and file composing: whatever the record's fields hold, the package file must
// read back with a strict RFC 4180 reader as its header and one record of 46 (4.x) or 50 (5.x)
// fields per row, also after the run end's table removal and link handling. Input: the text fields, separated; title
// and descriptions arrive with their quotes doubled, as the stages hand them over.
#include <cstdint>

#include "fuzz_support.h"
#include "package/description_links.h"
#include "package/promo_tables.h"
#include "package/render_row.h"

using namespace pelgrane;
using package::ItemRecord;

namespace {

std::string DoubleQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string ItemRecord::*const kFields[] = {
    &ItemRecord::cid,        &ItemRecord::location_state, &ItemRecord::location_city,    &ItemRecord::price,
    &ItemRecord::num,        &ItemRecord::cateProps,      &ItemRecord::picture,          &ItemRecord::skuProps,
    &ItemRecord::inputPids,  &ItemRecord::inputValues,    &ItemRecord::propAlias,        &ItemRecord::num_id,
    &ItemRecord::foodparame, &ItemRecord::subtitle,       &ItemRecord::input_custom_cpv,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kDoubled = 3;
  const auto parts = fuzz::SplitParts(data, size, kDoubled + std::size(kFields));
  ItemRecord record;
  record.title = DoubleQuotes(parts[0]);
  record.description = DoubleQuotes(parts[1]);
  record.wireless_desc = DoubleQuotes(parts[2]);
  for (std::size_t i = 0; i < std::size(kFields); ++i) record.*kFields[i] = parts[kDoubled + i];

  for (int version : {4, 5}) {
    const std::string row = package::RenderRow(record, version, "127.0.0.1:8080");
    // Two rows, so that a row that runs on into the next one is caught too.
    const std::string rows = row + row;
    fuzz::CheckPackageFile(rows, 2, version);
    fuzz::CheckPackageFile(package::RemovePromoTables(rows), 2, version);
    fuzz::CheckPackageFile(package::ProcessDescriptionLinks(rows, true, ""), 2, version);
    fuzz::CheckPackageFile(package::ProcessDescriptionLinks(rows, false, "http://127.0.0.1/shop"), 2, version);
  }
  return 0;
}
