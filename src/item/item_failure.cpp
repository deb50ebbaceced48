#include "item/item_failure.h"

#include "platform/thread_exit.h"

namespace pelgrane::engine {

namespace {

struct LastAnswerSlot {
  AnswerStatus status;
};
AnswerStatus& LastAnswer() { return platform::ThreadOwned<LastAnswerSlot>().status; }

// "http://host:port/path" → "host:port".
std::string HostOf(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

}  // namespace

void NoteAnswerStatus(std::string_view address, int status, bool timedOut) {
  LastAnswer() = {HostOf(address), status, timedOut};
}

AnswerStatus LastAnswerStatus() { return LastAnswer(); }

void ClearAnswerStatus() { LastAnswer() = {}; }

namespace {

bool SaysNotFound(int status) { return status == 404 || status == 410; }

}  // namespace

ItemFailure RetrievalFailure(bool pageEmpty, const AnswerStatus& answer) {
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

}  // namespace pelgrane::engine
