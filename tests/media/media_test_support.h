#pragma once
// Canned answers for the media stages: one table per request engine, keyed by address, with
// every request recorded; and an ItemContext wired to them.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/live_options.h"
#include "item/item_context.h"
#include "text/charset.h"

namespace pelgrane::media::testing {

inline std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
inline std::string U(const std::string& gbk) { return text::GbkToUtf8(gbk); }

struct FakeFetchers {
  std::map<std::string, std::string> com, service;
  // Addresses that answer with the later entry from the second request on.
  std::map<std::string, std::string> serviceLater, comLater;
  std::vector<std::string> comCalls, serviceCalls;
  std::vector<std::string> logLines;  // UTF-8

  item::ItemFetchers Make() {
    item::ItemFetchers f;
    f.comGet = [this](const std::string& a) { return Answer(a, com, comLater, comCalls); };
    f.serviceGet = [this](const std::string& a) { return Answer(a, service, serviceLater, serviceCalls); };
    return f;
  }

 private:
  static std::string Answer(const std::string& a, const std::map<std::string, std::string>& first,
                            const std::map<std::string, std::string>& later, std::vector<std::string>& calls) {
    const bool again = std::count(calls.begin(), calls.end(), a) > 0;
    calls.push_back(a);
    if (again && later.count(a)) return later.at(a);
    return first.count(a) ? first.at(a) : std::string();
  }
};

// A context for job 2 of 7 on worker 3, logging into `fakes.logLines`.
inline item::ItemContext ContextFor(FakeFetchers& fakes, const item::ItemFetchers& fetchers,
                                    const item::EngineEndpoints& endpoints, const app::LiveOptions* options) {
  item::ItemContext c;
  c.workerNumber = 3;
  c.jobNumber = 2;
  c.totalJobs = 7;
  c.itemId = "42";
  c.record.num_id = "42";
  c.fetchers = &fetchers;
  c.endpoints = &endpoints;
  c.options = options;
  c.log = [&fakes](const std::string& message) { fakes.logLines.push_back(U(message)); };
  return c;
}

}  // namespace pelgrane::media::testing
