/*
 * Fetches an item's document by one of three routes, chosen from the end of the app key.
 * RetrieveItem builds the address or form body for the route, calls the matching fetcher and
 * passes the bytes through the page-text decoding. A fetcher that is not set leaves the bytes
 * empty, just as a request that brought nothing does, so callers have one case to test.
 */
#include "stages/item_retrieval.h"

#include "stages/top_request.h"
#include "text/charset.h"
#include "text/md5_hex.h"

namespace pelgrane::stages {

const std::string_view kItemGetFields =
    "prop_img.url,prop_img.properties,item_img.url,desc,title,cid,price,num,post_fee,input_str,"
    "input_pids,seller_cids,props,input_pids,input_str,property_alias,sku,outer_id,approve_status,"
    "has_discount,has_invoice,has_warranty,has_showcase,valid_thru,list_time,modified,delist_time,"
    "postage_id,location,freight_payer,post_fee,express_fee,ems_fee,has_warranty,item_weight,"
    "item_size,features,food_security,wireless_desc ";

RetrievalKind RetrievalKindOf(std::string_view appKey) {
  // A key shorter than two characters is taken whole, because size() - 2 would wrap around; "9"
  // therefore goes to the open platform, while "12399" goes to the relay.
  const std::string_view tail = appKey.size() >= 2 ? appKey.substr(appKey.size() - 2) : appKey;
  if (tail == "99") return RetrievalKind::Relay;
  if (tail == "88") return RetrievalKind::ConfiguredPage;
  return RetrievalKind::OpenPlatform;
}

std::string RelayRequestBody(std::string_view itemId, std::string_view appSecret) {
  // The secret follows the id with no separator, so id 12 and secret "ab" hash "12ab". The body
  // carries only the hash, never the secret itself.
  std::string signedText(itemId);
  signedText += appSecret;
  return "_id=" + std::string(itemId) + "&m=" + text::Md5Hex(signedText);
}

std::string RetrieveItem(const std::string& itemId, const app::CredentialPair& credential,
                         const item::EngineEndpoints& endpoints, const item::ItemFetchers& fetchers) {
  std::string bytes;
  switch (RetrievalKindOf(credential.appKey)) {
    case RetrievalKind::Relay:
      if (fetchers.servicePost) {
        bytes = fetchers.servicePost("http://" + endpoints.itemRelayHost + "/item_get",
                                     RelayRequestBody(itemId, credential.appSecret));
      }
      break;
    case RetrievalKind::ConfiguredPage:
      if (fetchers.pageGet) bytes = fetchers.pageGet(endpoints.itemAddressPrefix + itemId, "");
      break;
    case RetrievalKind::OpenPlatform: {
      const std::string address =
          BuildTopRequestUrl(endpoints.topGatewayHost, credential.appKey, credential.appSecret, "", "xml", "md5",
                             "taobao.item.get", {{"fields", std::string(kItemGetFields)}, {"num_iid", itemId}});
      // An address that could not be built fetches nothing.
      if (!address.empty() && fetchers.serviceGet) bytes = fetchers.serviceGet(address);
      break;
    }
  }
  return text::DecodePageText(bytes);
}

std::string RetrieveItem(const item::ItemContext& context) {
  // Stands in when the context has no fetchers: its functions are all unset, so no request goes
  // out and the bytes stay empty.
  static const item::ItemFetchers none;
  return RetrieveItem(context.itemId, context.credential, context.Endpoints(),
                      context.fetchers != nullptr ? *context.fetchers : none);
}

}  // namespace pelgrane::stages
