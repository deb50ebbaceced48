#include "item/engine_lock_hold.h"

namespace pelgrane::item {

namespace {

thread_local int tEngineLockDepth = 0;
thread_local EngineLockHold* tInnermostHold = nullptr;

}  // namespace

EngineLockHold::EngineLockHold(std::mutex& engineLock) : lock_(engineLock), outer_(tInnermostHold) {
  ++tEngineLockDepth;
  tInnermostHold = this;
}

EngineLockHold::~EngineLockHold() {
  --tEngineLockDepth;
  tInnermostHold = outer_;
}

bool EngineLockHold::LetGoWhile(const std::function<bool()>& wait) {
  // Marked as not holding it, so that the gate waits for a pause as it does anywhere else.
  struct LetGo {
    EngineLockHold& hold;
    explicit LetGo(EngineLockHold& h) : hold(h) {
      hold.lock_.unlock();
      --tEngineLockDepth;
      tInnermostHold = hold.outer_;
    }
    ~LetGo() {
      hold.lock_.lock();
      ++tEngineLockDepth;
      tInnermostHold = &hold;
    }
  } letGo(*this);
  return wait();
}

bool ThreadHoldsEngineLock() { return tEngineLockDepth > 0; }

bool LetGoEngineLockWhile(const std::function<bool()>& wait) {
  return tInnermostHold != nullptr ? tInnermostHold->LetGoWhile(wait) : wait();
}

}  // namespace pelgrane::item
