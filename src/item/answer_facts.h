#pragma once
// The facts of the last answer to a request on this thread, which its bytes cannot tell: the
// host asked, the status, the address it finally came from after redirects, and whether the
// deadline passed first. The network fetchers note them; the retrieval stage judges an item's
// failure by them and the run's request gate judges a block by them. Each worker makes one
// request at a time, so the latest answer's facts are the thread's own.
#include <string>
#include <string_view>

namespace pelgrane::item {

struct AnswerFacts {
  std::string host;          // of the address asked ("host:port"); empty when nothing was noted
  int status = 0;            // HTTP status; 0 when no answer came or nobody could tell
  std::string finalAddress;  // after redirects; empty when unknown
  bool timedOut = false;     // the deadline passed before the answer
};

// Fetchers that cannot tell (recorded answers) note nothing; the facts then stay as the last
// clear left them, and only the bytes are judged.
void NoteAnswerFacts(std::string_view address, int status, std::string finalAddress = {}, bool timedOut = false);
AnswerFacts LastAnswerFacts();
void ClearAnswerFacts();

}  // namespace pelgrane::item
