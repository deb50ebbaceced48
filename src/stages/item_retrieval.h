#pragma once
// Obtaining an item's main document with one credential pair.
#include <string>
#include <string_view>

#include "app/credentials.h"
#include "item/endpoints.h"
#include "item/item_context.h"
#include "item/item_fetchers.h"

namespace pelgrane::stages {

enum class RetrievalKind {
  Relay,           // app key ends in "99": POST to the item relay
  ConfiguredPage,  // app key ends in "88": GET the configured address prefix + id
  OpenPlatform,    // anything else: signed "taobao.item.get" on the gateway
};

// Only the app key's last two characters count.
RetrievalKind RetrievalKindOf(std::string_view appKey);

// The field list asked of the gateway, exactly as the gateway has always been asked (names
// repeated, one trailing blank).
extern const std::string_view kItemGetFields;

// The relay's form body: "_id=" + id + "&m=" + lower-case MD5 of (id + app secret).
std::string RelayRequestBody(std::string_view itemId, std::string_view appSecret);

// The item's main document as GBK page text; empty when the request failed. The answer of
// every kind is passed on unchanged apart from the page-text decoding.
std::string RetrieveItem(const std::string& itemId, const app::CredentialPair& credential,
                         const item::EngineEndpoints& endpoints, const item::ItemFetchers& fetchers);

// The same for a pipeline context (its item id, credential, endpoints and fetchers).
std::string RetrieveItem(const item::ItemContext& context);

}  // namespace pelgrane::stages
