/*
 * Puts the injected fetchers, log, endpoints and clock behind calls that work with any of them
 * left unset, so stages need no null tests of their own. A missing request yields empty text, or
 * falls back to a plainer request where one will do.
 */
#include "item/item_context.h"

namespace pelgrane::item {

std::string ItemContext::PageGet(const std::string& address, const std::string& headerText) const {
  // Both tests are needed: the table may be null, and calling an empty std::function throws.
  if (fetchers == nullptr || !fetchers->pageGet) return {};
  return fetchers->pageGet(address, headerText);
}

std::string ItemContext::ServiceGet(const std::string& address) const {
  if (fetchers == nullptr || !fetchers->serviceGet) return {};
  return fetchers->serviceGet(address);
}

std::optional<std::string> ItemContext::ServiceGetComplete(const std::string& address) const {
  if (fetchers != nullptr && fetchers->serviceGetComplete) return fetchers->serviceGetComplete(address);
  // This fallback sees no status, so an error page with a body passes as complete; only empty
  // bytes become nullopt.
  std::string bytes = ServiceGet(address);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string ItemContext::ServicePost(const std::string& address, const std::string& body) const {
  if (fetchers == nullptr || !fetchers->servicePost) return {};
  return fetchers->servicePost(address, body);
}

std::string ItemContext::ComGet(const std::string& address) const {
  if (fetchers == nullptr || !fetchers->comGet) return {};
  return fetchers->comGet(address);
}

std::string ItemContext::PictureGet(const std::string& address) const {
  if (fetchers != nullptr && fetchers->pictureGet) return fetchers->pictureGet(address);
  return ServiceGet(address);
}

void ItemContext::Log(const std::string& message) const {
  if (log) log(message);
}

const EngineEndpoints& ItemContext::Endpoints() const {
  // Static, so that the returned reference stays valid after the call.
  static const EngineEndpoints none;
  return endpoints != nullptr ? *endpoints : none;
}

std::chrono::system_clock::time_point ItemContext::Now() const {
  return now ? now() : std::chrono::system_clock::now();
}

}  // namespace pelgrane::item
