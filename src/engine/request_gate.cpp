#include "engine/request_gate.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace pelgrane::engine {

namespace {

thread_local int tEngineLockDepth = 0;

}  // namespace

ItemFetchers GatedFetchers(const ItemFetchers& inner, std::function<bool()> gate) {
  auto shared = std::make_shared<const std::function<bool()>>(std::move(gate));
  auto pass = [shared] { return !*shared || (*shared)(); };
  ItemFetchers gated;
  if (inner.pageGet) {
    gated.pageGet = [pass, next = inner.pageGet](const std::string& address, const std::string& headerText) {
      return pass() ? next(address, headerText) : std::string();
    };
  }
  if (inner.serviceGet) {
    gated.serviceGet = [pass, next = inner.serviceGet](const std::string& address) {
      return pass() ? next(address) : std::string();
    };
  }
  if (inner.serviceGetComplete) {
    gated.serviceGetComplete = [pass, next = inner.serviceGetComplete](const std::string& address) {
      return pass() ? next(address) : std::optional<std::string>();
    };
  }
  if (inner.servicePost) {
    gated.servicePost = [pass, next = inner.servicePost](const std::string& address, const std::string& body) {
      return pass() ? next(address, body) : std::string();
    };
  }
  if (inner.comGet) {
    gated.comGet = [pass, next = inner.comGet](const std::string& address) {
      return pass() ? next(address) : std::string();
    };
  }
  gated.bindStopFlag = inner.bindStopFlag;
  return gated;
}

EngineLockHold::EngineLockHold(std::mutex& engineLock) : lock_(engineLock) { ++tEngineLockDepth; }

EngineLockHold::~EngineLockHold() { --tEngineLockDepth; }

bool ThreadHoldsEngineLock() { return tEngineLockDepth > 0; }

}  // namespace pelgrane::engine
