#pragma once
// Stage 9: the item's description, mobile description and selling-point line. The description
// of a Tmall item comes from the document its page names (GBK); a Taobao item's, and every
// item's mobile description, from the two mobile endpoints, which answer UTF-8 and are turned
// into GBK on arrival like every other UTF-8 answer the core reads.
#include <string>
#include <string_view>

#include "item/item_context.h"

namespace pelgrane::media {

// The mobile endpoints' addresses: "http://" + host + "/cache/wdesc/5.0?id=" + id, and mdesc.
std::string TaobaoDescriptionAddress(std::string_view mobileDetailHost, std::string_view itemId);
std::string MobileDescriptionAddress(std::string_view mobileDetailHost, std::string_view itemId);

// The list of page fragments of a mobile description document (GBK), joined, with the sized
// picture tags rewritten and the double quotes doubled, inside "<wapDesc>" … "</wapDesc>".
std::string WrapMobileDescription(std::string_view mobileDocument);

// Scheme-less and HTTPS picture addresses become "http://" ones; the description also loses
// every backslash and every "_.webp". Each is one linear pass over the text.
void NormaliseDescriptionAddresses(std::string& description, std::string& wirelessDescription);

// The whole stage: fills description, wireless_desc and subtitle, with its two log lines.
void FetchDescription(item::ItemContext& context);

}  // namespace pelgrane::media
