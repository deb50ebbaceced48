#pragma once
// Every request an item stage makes goes through the run's gate first: a paused worker sends
// nothing until it is resumed, and a stopped one sends nothing at all. The engine wraps its
// fetchers once, so every stage (and every stage still to come) gets this without asking.
// A worker must never wait at the pause gate while it holds engineLock; a stage that makes a
// request under that lock takes it through item::EngineLockHold, and its requests pass only the
// stop check. A blocked answer under the lock is no answer either: the lock is let go while
// the request waits for the run to go on, and taken again to send it.
#include <functional>
#include <string>
#include <string_view>

#include "item/answer_facts.h"
#include "item/item_fetchers.h"

namespace pelgrane::engine {

// What the run does around each request.
struct RequestGuard {
  // Before: the pause gate, the stop check and the host's pacing; false sends nothing.
  std::function<bool(const std::string& address)> before;
  // After, with the facts the fetcher noted for this answer (item::LastAnswerFacts):
  // true when the answer was a block; it is never handed on, the request is sent again
  // once `before` lets it (and not at all when it refuses). Pictures (comGet, pictureGet) are
  // never judged: a picture host's refusal is the picture's own failure.
  std::function<bool(const std::string& address, std::string_view body, const item::AnswerFacts& facts)> blocked;
};

// Fetchers that pass `guard.before` before each request and fail (empty bytes, no request)
// when it answers false, and send a blocked request again. Fetchers missing from `inner` stay
// missing, but for pictureGet, which is serviceGet unjudged when `inner` has none of its own;
// bindStopFlag is passed on.
item::ItemFetchers GatedFetchers(const item::ItemFetchers& inner, RequestGuard guard);

}  // namespace pelgrane::engine
