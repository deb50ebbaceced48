#include "engine/network_fetchers.h"

#include "net/com_http_fetch.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net/wait_hook.h"

namespace pelgrane::engine {

ItemFetchers NetworkFetchers() {
  ItemFetchers fetchers;
  fetchers.pageGet = [](const std::string& address, const std::string& headerText) {
    net::PageRequestOptions options;
    options.headers = headerText;
    return net::PageRequest(address, options);
  };
  fetchers.serviceGet = [](const std::string& address) { return net::ServiceRequest(address); };
  fetchers.servicePost = [](const std::string& address, const std::string& body) {
    net::ServiceRequestOptions options;
    options.method = "POST";
    options.postBody = body;
    return net::ServiceRequest(address, options);
  };
  fetchers.bindStopFlag = [](const std::atomic<bool>* flag) { net::SetThreadCancelFlag(flag); };
  fetchers.comGet = [](const std::string& address) { return net::ComHttpFetch(address); };
  return fetchers;
}

EngineEndpoints EndpointsFrom(const app::DeploymentSettings& deployment) {
  EngineEndpoints endpoints;
  endpoints.taobaoItemHost = deployment.taobaoItemHost;
  endpoints.tmallDetailHost = deployment.tmallDetailHost;
  endpoints.stockDocumentHost = deployment.stockDocumentHost;
  endpoints.mobileDetailHost = deployment.mobileDetailHost;
  endpoints.topGatewayHost = deployment.topGatewayHost;
  endpoints.itemRelayHost = deployment.itemRelayHost;
  endpoints.itemAddressPrefix = deployment.itemAddressPrefix;
  endpoints.openToolsHost = deployment.openToolsHost;
  endpoints.categoryLookupHost = deployment.categoryLookupHost;
  endpoints.makerServiceHost = deployment.makerServiceHost;
  endpoints.makerArchiveSecret = deployment.archiveSecret;
  return endpoints;
}

}  // namespace pelgrane::engine
