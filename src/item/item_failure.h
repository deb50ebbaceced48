#pragma once
// Why an item did not make it into the package, taken where it went wrong, with the host that
// answered and its HTTP status where a request was at fault.
#include <string>
#include <string_view>

#include "item/answer_facts.h"

namespace pelgrane::item {

enum class FailureReason {
  None,
  RetrievalEmpty,  // the item request brought nothing back (no answer, error status)
  TimedOut,        // the item page did not come within its deadline
  ItemNotFound,    // the marketplace answered that the item does not exist (404 / 410)
  NoTitle,         // an item page came back, but without a title: nothing to list
  Blocked,         // the marketplace asked for a verification or a login instead
  Stopped,         // "停止" ended the run before the item was done
};

struct ItemFailure {
  FailureReason reason = FailureReason::None;
  std::string host;  // of the request at fault; empty when none was
  int status = 0;    // its HTTP status; 0 when no answer arrived or none applies
};

// What the retrieval stage's answer says about the item: ItemNotFound, TimedOut or
// RetrievalEmpty when no page came, None when one did; with the answer's host and status.
ItemFailure RetrievalFailure(bool pageEmpty, const AnswerFacts& answer);
// Why an item whose stages ran through has no title, given what its retrieval noted.
ItemFailure UntitledItemFailure(const ItemFailure& retrieval);

// The status code of the last status line in a raw response header text; 0 when none.
int StatusOfHeaders(std::string_view headers);

}  // namespace pelgrane::item
