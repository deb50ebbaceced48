#pragma once
// Telling the marketplace's "prove you are human" answers from an item's own failures: a
// redirect that ends at the login page, a slide-verification page, or a status that means
// "not now" (429, 403). Such an answer says nothing about the item; the run pauses and the
// request is sent again later. The markers come from deployment.ini so they can change
// without a release.
#include <string>
#include <string_view>
#include <vector>

#include "item/answer_facts.h"

namespace pelgrane::engine {

enum class BlockKind {
  None,
  LoginRedirect,   // redirected to the login page
  Verification,    // a slide-verification (or similar) page in place of the answer
  BlockingStatus,  // a status listed as blocking (429, 403 by default)
};

struct BlockMarkers {
  std::vector<std::string> loginAddresses;  // a final address holding one of these is the login page
  std::vector<std::string> pageMarkers;     // a body holding one of these is a verification page
  std::vector<long> statuses;               // statuses that mean "blocked"
};

// The lists as deployment.ini writes them: entries separated by "|", blanks around them dropped,
// empty entries (and, for statuses, anything but a number) ignored.
std::vector<std::string> SplitMarkerList(std::string_view text);
std::vector<long> SplitStatusList(std::string_view text);

// `requested` is the address the request was sent to: an address that itself names the login
// page (someone asked for it on purpose) is not a redirect to it.
BlockKind DetectBlock(const BlockMarkers& markers, std::string_view requested, const item::AnswerFacts& facts,
                      std::string_view body);

// The host of an address ("item.taobao.com", "127.0.0.1:8080"); the address itself when it has none.
std::string HostOf(std::string_view address);

}  // namespace pelgrane::engine
