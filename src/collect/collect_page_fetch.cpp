/*
 * Passes the address to net::PageRequest and returns the result unchanged.
 */
#include "collect/collect_page_fetch.h"

#include "net/page_request.h"

namespace pelgrane::collect {

std::string FetchCollectPage(const std::string& address) { return net::PageRequest(address); }

}  // namespace pelgrane::collect
