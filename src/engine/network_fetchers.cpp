/*
 * Builds the set of callables through which item stages reach the network, and copies the stage
 * addresses out of the deployment settings. Page and service calls note the answer's status and
 * final address before they hand back the body, so that whoever receives the body can look up the
 * facts that go with it. Picture calls clear those facts instead. Each callable that has a time
 * limit keeps its own copy of the deadlines and so does not depend on the caller's struct.
 */
#include "engine/network_fetchers.h"

#include <optional>
#include <utility>

#include "item/answer_facts.h"
#include "item/item_failure.h"
#include "net/com_http_fetch.h"
#include "net/page_request.h"
#include "net/service_request.h"
#include "net/wait_hook.h"

namespace pelgrane::engine {

namespace {

// The answer's facts for block detection and its status for an item's failure reason.
std::string NoteServiceAnswer(const std::string& address, net::ServiceAnswer answer) {
  // Noted for failed answers too, since a refusal's status is what a block or failure reason is
  // judged by.
  item::NoteAnswerFacts(address, static_cast<int>(answer.status), std::move(answer.finalAddress));
  return std::move(answer.body);
}

}  // namespace

item::ItemFetchers NetworkFetchers(const FetchDeadlines& deadlines) {
  item::ItemFetchers fetchers;
  fetchers.pageGet = [deadlines](const std::string& address, const std::string& headerText) {
    net::PageRequestOptions options;
    options.headers = headerText;
    // Set only when above 0, so that the default already in the options stays in force otherwise.
    if (deadlines.pageSeconds > 0) options.timeoutSeconds = deadlines.pageSeconds;
    // PageRequest fills this string and finalAddress through pointers, so both must outlive the
    // call. Empty headers are also half of the timeout test: a page that merely reads like the
    // timeout message but came with headers is not taken for a missed deadline.
    std::string headers;
    options.responseHeaders = &headers;
    std::string finalAddress;
    options.finalAddress = &finalAddress;
    std::string body = net::PageRequest(address, options);
    // The status of the last status line the raw headers kept (the final answer's, as libcurl
    // reports it); a missed deadline gives a message in place of the page.
    item::NoteAnswerFacts(address, item::StatusOfHeaders(headers), std::move(finalAddress),
                          headers.empty() && body == net::TimeoutMessage());
    return body;
  };
  fetchers.serviceGet = [deadlines](const std::string& address) {
    net::ServiceRequestOptions options;
    options.timeoutSeconds = deadlines.serviceSeconds;
    return NoteServiceAnswer(address, net::ServiceRequestAnswer(address, options));
  };
  fetchers.serviceGetComplete = [deadlines](const std::string& address) -> std::optional<std::string> {
    net::ServiceRequestOptions options;
    options.timeoutSeconds = deadlines.serviceSeconds;
    net::ServiceAnswer answer = net::ServiceRequestAnswer(address, options);
    // Read before the answer is moved from on the next line. The facts are noted even when the
    // body is then dropped, and nullopt tells an incomplete or failed answer from a complete but
    // empty one.
    const bool kept = answer.CompleteSuccess();
    std::string body = NoteServiceAnswer(address, std::move(answer));
    if (!kept) return std::nullopt;
    return body;
  };
  fetchers.servicePost = [deadlines](const std::string& address, const std::string& body) {
    net::ServiceRequestOptions options;
    options.method = "POST";
    options.postBody = body;
    options.timeoutSeconds = deadlines.serviceSeconds;
    return NoteServiceAnswer(address, net::ServiceRequestAnswer(address, options));
  };
  // The flag is set for the calling thread, so each worker has to make this call itself.
  fetchers.bindStopFlag = [](const std::atomic<bool>* flag) { net::SetThreadCancelFlag(flag); };
  fetchers.comGet = [deadlines](const std::string& address) {
    net::ComFetchOptions options;
    options.timeoutSeconds = deadlines.pictureSeconds;
    // Without this, facts from an earlier request could be read as this picture's.
    item::ClearAnswerFacts();  // a picture's answer tells nothing beyond its bytes
    return net::ComHttpFetch(address, options);
  };
  return fetchers;
}

// A plain copy, field by field: a host added to the settings reaches the stages only once it is
// copied here too.
item::EngineEndpoints EndpointsFrom(const app::DeploymentSettings& deployment) {
  item::EngineEndpoints endpoints;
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
