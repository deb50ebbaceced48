#pragma once
// Description pictures: every picture address in the description and the mobile description is
// downloaded into the item's picture folder and the text then points at the local copy; what
// cannot be obtained is kept, removed, or retried once and then removed, as the user chose.
// The texts are large, so each pass collects its decisions first and rewrites the text once.
#include <string>
#include <string_view>
#include <vector>

#include "item/item_context.h"

namespace pelgrane::media {

struct DescriptionPicture {
  std::string bytes;
  std::string name;  // 16 hex digits of the address + "." + PictureType(bytes)
};

// `address` is the picture address as found, without its "http://". ComHttpFetch first; when the
// name comes out longer than 20 characters (TIFF or not recognised), once more by ServiceRequest.
DescriptionPicture FetchDescriptionPicture(const item::ItemContext& context, std::string_view address);

// One rewrite of a picture address: every occurrence of `address` (letter case ignored) that
// stands whole becomes `replacement` (empty: removed).
struct AddressRewrite {
  std::string address;
  std::string replacement;
};

// Applies the rewrites in one left-to-right pass, by GBK characters. An occurrence stands
// whole when `terminator` (letter case ignored; empty: anything) follows it and no character
// that occurs inside addresses comes right before it: "http://h/a.jpg" is not rewritten inside
// "http://h/a.jpg_400x400.jpg" or "http://p/?u=http://h/a.jpg". Where several rewrites fit at
// one place, the earliest in the list wins.
std::string RewriteAddresses(std::string_view text, const std::vector<AddressRewrite>& rewrites,
                             std::string_view terminator);

// Passes over <IMG … src=""http://…""> in the description, <img>http://…</img> in the mobile
// description and background=""http://…"" in the description, in that order. Does nothing
// unless description pictures are to be downloaded.
void LocaliseDescriptionPictures(item::ItemContext& context);

}  // namespace pelgrane::media
