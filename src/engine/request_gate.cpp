/*
 * Wraps a set of fetchers so that the guard is asked before each request and, for pages and
 * services, again about the answer. A blocked answer is thrown away and the request goes back to
 * the gate, then out again. Picture requests pass the gate once and return whatever comes.
 */
#include "engine/request_gate.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "item/answer_facts.h"
#include "item/engine_lock_hold.h"

namespace pelgrane::engine {

item::ItemFetchers GatedFetchers(const item::ItemFetchers& inner, RequestGuard guard) {
  // The closures below share this one guard, so any state its callbacks hold is not split into
  // copies.
  auto shared = std::make_shared<const RequestGuard>(std::move(guard));
  auto pass = [shared](const std::string& address) { return !shared->before || shared->before(address); };
  // Sends the request until its answer is no block; a refused gate ends it with `failed`.
  auto guarded = [shared, pass](const std::string& address, auto send, auto failed, auto bodyOf) {
    if (!pass(address)) return failed;
    // No limit on the number of tries: the loop ends with an answer that is no block or with a
    // refusal at the gate. Two blocks and then a page mean three sends and three passes.
    for (;;) {
      auto answer = send();
      if (!shared->blocked) return answer;
      if (!shared->blocked(address, bodyOf(answer), item::LastAnswerFacts())) return answer;
      // Waited for with engineLock let go, so that the run's pause holds this request too.
      if (!item::LetGoEngineLockWhile([&] { return pass(address); })) return failed;
    }
  };
  const auto text = [](const std::string& body) { return std::string_view(body); };
  item::ItemFetchers gated;
  // Wrapped only when present, so a caller can still test whether the fetcher exists.
  if (inner.pageGet) {
    gated.pageGet = [guarded, text, next = inner.pageGet](const std::string& address, const std::string& headerText) {
      return guarded(
          address, [&] { return next(address, headerText); }, std::string(), text);
    };
  }
  if (inner.serviceGet) {
    gated.serviceGet = [guarded, text, next = inner.serviceGet](const std::string& address) {
      return guarded(
          address, [&] { return next(address); }, std::string(), text);
    };
  }
  if (inner.serviceGetComplete) {
    gated.serviceGetComplete = [guarded, next = inner.serviceGetComplete](const std::string& address) {
      // An absent body is judged as empty text, so the noted status can still mark it as a block.
      // A refused gate gives nullopt, not an empty string.
      return guarded(
          address, [&] { return next(address); }, std::optional<std::string>(),
          [](const std::optional<std::string>& body) { return body ? std::string_view(*body) : std::string_view(); });
    };
  }
  if (inner.servicePost) {
    gated.servicePost = [guarded, text, next = inner.servicePost](const std::string& address, const std::string& body) {
      return guarded(
          address, [&] { return next(address, body); }, std::string(), text);
    };
  }
  if (inner.pictureGet || inner.serviceGet) {
    // Taken from inner rather than from gated, whose serviceGet would judge the answer and send it
    // again.
    auto next = inner.pictureGet ? inner.pictureGet : inner.serviceGet;
    gated.pictureGet = [pass, next](const std::string& address) {
      return pass(address) ? next(address) : std::string();
    };
  }
  if (inner.comGet) {
    gated.comGet = [pass, next = inner.comGet](const std::string& address) {
      return pass(address) ? next(address) : std::string();
    };
  }
  gated.bindStopFlag = inner.bindStopFlag;
  return gated;
}

}  // namespace pelgrane::engine
