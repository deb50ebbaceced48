#include "rules/sku_field.h"

namespace pelgrane::rules {
namespace {

// An entry starts with a ";"-separated piece holding "::" or three ":" before the first
// "pid:vid" pair; the pieces after it up to the next such piece are its property path.
struct EntryHead {
  std::size_t priceEnd;  // the ":" after the price
  std::size_t stockEnd;  // the ":" after the stock
};

bool ReadHead(std::string_view piece, EntryHead& head) {
  const std::size_t first = piece.find(':');
  if (first == std::string_view::npos) return false;
  const std::size_t second = piece.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  // "price:stock:outer_id:pid:vid": four colons; a path piece "pid:vid" has one.
  std::size_t colons = 0;
  for (char c : piece) colons += c == ':' ? 1 : 0;
  if (colons < 4) return false;
  head = {first, second};
  return true;
}

template <typename OnEntry>
void ForEachHead(std::string_view skuProps, OnEntry onEntry) {
  std::size_t start = 0;
  while (start < skuProps.size()) {
    std::size_t end = skuProps.find(';', start);
    if (end == std::string_view::npos) end = skuProps.size();
    const std::string_view piece = skuProps.substr(start, end - start);
    EntryHead head{};
    if (ReadHead(piece, head)) onEntry(start, piece, head);
    start = end + 1;
  }
}

}  // namespace

std::vector<SkuAmounts> ReadSkuAmounts(std::string_view skuProps) {
  std::vector<SkuAmounts> amounts;
  ForEachHead(skuProps, [&](std::size_t, std::string_view piece, const EntryHead& head) {
    amounts.push_back({std::string(piece.substr(0, head.priceEnd)),
                       std::string(piece.substr(head.priceEnd + 1, head.stockEnd - head.priceEnd - 1))});
  });
  return amounts;
}

std::string RewriteSkuAmounts(std::string_view skuProps, const std::function<SkuAmounts(const SkuAmounts&)>& change) {
  std::string out;
  out.reserve(skuProps.size() + 16);
  std::size_t copied = 0;
  ForEachHead(skuProps, [&](std::size_t start, std::string_view piece, const EntryHead& head) {
    const SkuAmounts before{std::string(piece.substr(0, head.priceEnd)),
                            std::string(piece.substr(head.priceEnd + 1, head.stockEnd - head.priceEnd - 1))};
    const SkuAmounts after = change(before);
    out.append(skuProps, copied, start - copied);
    out += after.price;
    out += ':';
    out += after.stock;
    copied = start + head.stockEnd;
  });
  out.append(skuProps, copied);
  return out;
}

}  // namespace pelgrane::rules
