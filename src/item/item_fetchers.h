#pragma once
// The requests the item stages make, as injected callables: the engine wires them to the
// network layer, tests to recorded answers. Each returns the response bytes, empty on any
// failure (absence is empty text; nothing throws). What the bytes cannot tell (status, final
// address) the fetchers note on their thread (item/answer_facts.h).
#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace pelgrane::item {

struct ItemFetchers {
  // Page request GET with extra header lines (each ended by CR LF; may be empty), 60 s.
  std::function<std::string(const std::string& address, const std::string& headerText)> pageGet;
  // Service request GET with its defaults (90 s, no cookies given).
  std::function<std::string(const std::string& address)> serviceGet;
  // The same request for answers that are kept as data: the body only when the whole answer
  // arrived with a 2xx status; nothing for a failed, cut-short or error answer.
  std::function<std::optional<std::string>(const std::string& address)> serviceGetComplete;
  // The same service request GET for a picture (main, sale-property, description fallback).
  // Never judged as a block: a picture host's refusal is that picture's own failure. Unset:
  // serviceGet stands in.
  std::function<std::string(const std::string& address)> pictureGet;
  // Service request POST of a form body.
  std::function<std::string(const std::string& address, const std::string& body)> servicePost;
  // Called on each worker thread as it starts (with the run's stop flag) and as it ends (with
  // nullptr): requests made on that thread end as failed soon after the flag becomes true.
  std::function<void(const std::atomic<bool>* stopFlag)> bindStopFlag;
  // ComHttpFetch GET with its defaults (15 s per phase, no cookies): description pictures.
  std::function<std::string(const std::string& address)> comGet;
};

}  // namespace pelgrane::item
