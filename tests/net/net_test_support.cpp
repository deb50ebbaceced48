/*
 * Gives the network tests a common loopback server and puts back the state that one test could
 * leak into the next. Set-up clears recorded requests, latency and cookies, then trusts the
 * server's CA; tear-down withdraws that trust. Routes are not cleared here, so they can outlive
 * the test that set them.
 */
#include "net_test_support.h"

#include "net/cookie_store.h"
#include "net/network_setup.h"

namespace pelgrane::net::testing {

world::TestWorld& World() {
  // Built on the first call and shared by later ones.
  static world::TestWorld world(PELGRANE_FIXTURES);
  return world;
}

void NetTest::SetUp() {
  World().ClearRequests();
  World().SetLatency(std::chrono::milliseconds(0));
  ClearCookies();
  SetExtraCaFile(World().CaFile());
}

void NetTest::TearDown() { SetExtraCaFile(""); }

world::RecordedRequest NetTest::OnlyRequest() {
  const std::vector<world::RecordedRequest> requests = World().Requests();
  EXPECT_EQ(requests.size(), 1u);
  // The size check does not stop the test, so an empty record must not reach back().
  return requests.empty() ? world::RecordedRequest{} : requests.back();
}

void NetTest::Serve(const std::string& method, const std::string& path, std::string body, HeaderList headers,
                    int status) {
  World().Route(
      method, path,
      [body = std::move(body), headers = std::move(headers), status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        for (const auto& [name, value] : headers) res.set_header(name, value);
        res.set_content(body, "text/html");
      });
}

HeaderList HeadersWithoutHost(const world::RecordedRequest& request) {
  HeaderList kept;
  for (const auto& header : request.headers) {
    if (header.first != "Host") kept.push_back(header);
  }
  return kept;
}

}  // namespace pelgrane::net::testing
