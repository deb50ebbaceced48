#include "item/item_failure.h"

namespace pelgrane::item {

namespace {

bool SaysNotFound(int status) { return status == 404 || status == 410; }

}  // namespace

ItemFailure RetrievalFailure(bool pageEmpty, const AnswerFacts& answer) {
  ItemFailure failure{FailureReason::None, answer.host, answer.status};
  if (answer.timedOut) {
    failure.reason = FailureReason::TimedOut;
  } else if (pageEmpty) {
    failure.reason = SaysNotFound(answer.status) ? FailureReason::ItemNotFound : FailureReason::RetrievalEmpty;
  }
  return failure;
}

ItemFailure UntitledItemFailure(const ItemFailure& retrieval) {
  ItemFailure failure = retrieval;
  if (failure.reason == FailureReason::None) {
    // A 404 page with a body of its own ("宝贝不存在") is still a missing item.
    failure.reason = SaysNotFound(failure.status) ? FailureReason::ItemNotFound : FailureReason::NoTitle;
  }
  return failure;
}

int StatusOfHeaders(std::string_view headers) {
  // Redirects leave one header block each: the final answer's status line comes last.
  std::size_t at = std::string_view::npos;
  for (std::size_t from = 0; (from = headers.find("HTTP/", from)) != std::string_view::npos; ++from) {
    if (from == 0 || headers[from - 1] == '\n') at = from;
  }
  if (at == std::string_view::npos) return 0;
  const std::size_t space = headers.find(' ', at);
  if (space == std::string_view::npos) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < headers.size() && i < space + 4; ++i) {
    if (headers[i] < '0' || headers[i] > '9') return 0;
    status = status * 10 + (headers[i] - '0');
  }
  return status;
}

}  // namespace pelgrane::item
