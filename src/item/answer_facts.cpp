/*
 * Keeps one AnswerFacts per thread, overwritten by each note and reset by a clear.
 */
#include "item/answer_facts.h"

#include <utility>

#include "platform/thread_exit.h"

namespace pelgrane::item {

namespace {

struct LastAnswerSlot {
  AnswerFacts facts;
};
AnswerFacts& LastAnswer() { return platform::ThreadOwned<LastAnswerSlot>().facts; }

// "http://host:port/path" → "host:port".
std::string HostOf(std::string_view address) {
  // Without "://" the text is cut from its start: "host:80?x=1" gives "host:80". With no "/", "?"
  // or "#" the whole rest is kept.
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

}  // namespace

void NoteAnswerFacts(std::string_view address, int status, std::string finalAddress, bool timedOut) {
  // All four fields are replaced together, so nothing of an earlier answer lingers.
  LastAnswer() = {HostOf(address), status, std::move(finalAddress), timedOut};
}

AnswerFacts LastAnswerFacts() { return LastAnswer(); }

void ClearAnswerFacts() { LastAnswer() = {}; }

}  // namespace pelgrane::item
