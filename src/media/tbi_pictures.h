#pragma once
// Main pictures and sale-property pictures: each is stored in the run's picture folder as
// N + ".tbi", whatever its format, and listed in the `picture` column by N. A failed download
// or write is logged, and the description pictures' failure policy decides whether the picture
// stays listed (kept as it came) or is dropped. N is the MD5 of a millisecond clock reading, the
// title and the item id; readings are never reused, so no two .tbi pictures can get the same name.
#include <chrono>
#include <string>
#include <string_view>

#include "item/item_context.h"

namespace pelgrane::media {

// Milliseconds since 1970-01-01 08:00:00 local time (the Unix time on a UTC+8 machine).
long long PictureClockMillis(std::chrono::system_clock::time_point now);

// The reading used for the next .tbi name: `millis`, or one more than the last reading used in
// this process when `millis` is not later than it. Safe from every worker at once.
long long NextPictureMillis(long long millis);

// Md5Hex(decimal millis + title + itemId): 32 lower-case hex digits.
std::string TbiPictureName(long long millis, std::string_view title, std::string_view itemId);

// Clears `picture`, then one entry and one .tbi file per gallery picture of the page.
void FetchMainPictures(item::ItemContext& context);

// Appends one entry and one .tbi file per sale value with a picture; the entry form follows the
// version radio buttons as they stand now.
void FetchSalePropertyPictures(item::ItemContext& context);

}  // namespace pelgrane::media
