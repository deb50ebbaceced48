#pragma once
// The outside addresses the item stages talk to, taken from the deployment settings.
// A host may carry a port ("127.0.0.1:8080").
#include <string>

namespace pelgrane::item {

struct EngineEndpoints {
  std::string taobaoItemHost;      // Referer of the stock document request
  std::string tmallDetailHost;     // item link of the 4.x layout
  std::string stockDocumentHost;   // "sib" stock document, HTTPS
  std::string mobileDetailHost;    // "wdetail" mobile detail document, plain HTTP
  std::string topGatewayHost;      // open-platform REST gateway, plain HTTP
  std::string itemRelayHost;       // item relay service, plain HTTP
  std::string itemAddressPrefix;   // configured-address kind: prefix the item id is appended to
  std::string openToolsHost;       // open-platform property tool, plain HTTP
  std::string categoryLookupHost;  // category lookup service, plain HTTP
  std::string makerServiceHost;    // maker's service (category archive, report), plain HTTP
  std::string makerArchiveSecret;  // keys the archive file name (stages/archive_name.h)
};

}  // namespace pelgrane::item
