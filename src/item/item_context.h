#pragma once
// What every item stage receives: who is working on which job, the item and its credential,
// the record being filled, the texts the stages hand to each other, and the outside world
// (requests, addresses, log) as injected pieces so that each stage can run without a network.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/live_options.h"

#include "app/credentials.h"
#include "item/endpoints.h"
#include "item/item_failure.h"
#include "item/item_fetchers.h"
#include "package/item_record.h"

namespace pelgrane::app {
class LiveOptions;
}

namespace pelgrane::item {

class WorkerRegexes;

// Writes one operation-log line; the sink puts the log timestamp in front of `message`,
// which carries its own spacing and the closing CR LF. GBK text.
using LogLine = std::function<void(const std::string& message)>;

struct ItemContext {
  // Who and what.
  int workerNumber = 0;  // 1..5
  int jobNumber = 0;     // 1-based
  int totalJobs = 0;
  std::string itemId;
  app::CredentialPair credential;

  // The record under construction.
  package::ItemRecord record;
  // Why the item failed, noted by the stage that saw it go wrong.
  ItemFailure failure;

  // Worker-local texts that the stages hand to each other (GBK unless noted).
  std::string itemPage;  // main document
  bool isTmall = false;
  std::string sibText;        // stock document bytes as received (Taobao items only)
  std::string wdetailText;    // mobile detail document
  std::string categoryProps;  // category property data
  std::string saleValues;
  std::string attributeList;
  std::string brandValue;

  // The outside world. Null pieces behave like requests that fail.
  const EngineEndpoints* endpoints = nullptr;
  const ItemFetchers* fetchers = nullptr;
  LogLine log;
  std::mutex* engineLock = nullptr;  // guards the category property cache
  // cid → category data (UTF-8) that a complete answer gave during this run, so that later
  // items of the category never ask again; guarded by engineLock. Null: nothing is kept.
  std::map<std::string, std::string>* categoryMemory = nullptr;

  // Sale properties and category data.
  WorkerRegexes* regexes = nullptr;                            // the worker's own; null: the stage makes its own
  const app::LiveOptions* options = nullptr;                   // the sale options, read at the moment of use
  std::filesystem::path categoryCacheFolder;                   // options/ in the program folder; empty: no cache
  std::function<std::chrono::system_clock::time_point()> now;  // null: the system clock

  // Requests through the injected fetchers; empty when none is wired.
  std::string PageGet(const std::string& address, const std::string& headerText) const;
  std::string ServiceGet(const std::string& address) const;
  // Only a whole 2xx answer. With only serviceGet wired, a non-empty answer counts as whole.
  std::optional<std::string> ServiceGetComplete(const std::string& address) const;
  std::string ServicePost(const std::string& address, const std::string& body) const;
  void Log(const std::string& message) const;
  const EngineEndpoints& Endpoints() const;

  // Pictures: the run's picture folder (UTF-8 path, absolute, without a trailing "/"; empty:
  // no picture is written) and the package format of the run. `now` also names .tbi pictures.
  std::string pictureFolder;
  int formatVersion = 5;
  // Told a .tbi picture's name before its file is written, so that the run's journal knows
  // which files are its own; null: nobody keeps count.
  std::function<void(const std::string& name)> notePicture;

  // ComHttpFetch GET through the injected fetchers; empty when none is wired.
  std::string ComGet(const std::string& address) const;
  // A picture by service request (pictureGet, else serviceGet); empty when neither is wired.
  std::string PictureGet(const std::string& address) const;
  std::chrono::system_clock::time_point Now() const;
};

}  // namespace pelgrane::item
