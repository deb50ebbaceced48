#pragma once
// What every item stage receives: who is working on which job, the item and its credential,
// the record being filled, the texts the stages hand to each other, and the outside world
// (requests, addresses, log) as injected pieces so that each stage can run without a network.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "app/live_options.h"

#include "engine/credential_pair.h"
#include "engine/endpoints.h"
#include "engine/item_fetchers.h"
#include "package/item_record.h"

namespace pelgrane::engine {

// Writes one operation-log line; the sink puts the log timestamp in front of `message`,
// which carries its own spacing and the closing CR LF. GBK text.
using LogLine = std::function<void(const std::string& message)>;

struct ItemContext {
  // Who and what.
  int workerNumber = 0;  // 1..5
  int jobNumber = 0;     // 1-based
  int totalJobs = 0;
  std::string itemId;
  CredentialPair credential;

  // The record under construction.
  package::ItemRecord record;

  // Worker-local texts that the stages hand to each other (GBK unless noted).
  std::string itemPage;        // main document
  bool isTmall = false;
  std::string sibText;         // stock document bytes as received (Taobao items only)
  std::string wdetailText;     // mobile detail document
  std::string categoryProps;   // category property data
  std::string saleValues;
  std::string attributeList;
  std::string brandValue;

  // The outside world. Null pieces behave like requests that fail.
  const EngineEndpoints* endpoints = nullptr;
  const ItemFetchers* fetchers = nullptr;
  LogLine log;
  std::mutex* engineLock = nullptr;  // guards the category property cache

  // Requests through the injected fetchers; empty when none is wired.
  std::string PageGet(const std::string& address, const std::string& headerText) const;
  std::string ServiceGet(const std::string& address) const;
  std::string ServicePost(const std::string& address, const std::string& body) const;
  void Log(const std::string& message) const;
  const EngineEndpoints& Endpoints() const;

  // Pictures: the run's picture folder (UTF-8 path, absolute, without a trailing "/"; empty:
  // no picture is written), the package format of the run, the options read when used
  // (null: the defaults) and the clock that names .tbi pictures (null: the system clock).
  std::string pictureFolder;
  int formatVersion = 5;
  const app::LiveOptions* options = nullptr;
  std::function<std::chrono::system_clock::time_point()> now;

  // ComHttpFetch GET through the injected fetchers; empty when none is wired.
  std::string ComGet(const std::string& address) const;
};

}  // namespace pelgrane::engine
