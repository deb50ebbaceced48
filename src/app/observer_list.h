#pragma once
// Thread-safe observers for the core's models (operation log, job list).
//
// A model changes its state under its own lock and, still under that lock, queues the
// event (Enqueue). After releasing its lock it calls Deliver. Delivery runs callbacks
// with no lock held, in the exact order the events were queued: if another thread is
// already delivering, that thread delivers the new events too and Deliver returns at
// once. Callbacks never run concurrently with each other, but may run on any thread
// that changes the model; the Qt layer forwards them to the GUI thread with queued
// signals. A callback may read or change the model; it must not throw, nor block
// waiting for another thread that changes it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pelgrane::app {

using SubscriptionId = std::uint64_t;

template <typename Event>
class ObserverList {
 public:
  using Callback = std::function<void(const Event&)>;

  SubscriptionId Subscribe(Callback callback) {
    std::lock_guard lock(mutex_);
    const SubscriptionId id = ++lastId_;
    observers_.push_back({id, std::make_shared<Callback>(std::move(callback))});
    return id;
  }

  // After this returns the callback gets no further events, except one whose delivery
  // another thread had already begun.
  void Unsubscribe(SubscriptionId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const Entry& e) { return e.id == id; });
  }

  void Enqueue(Event event) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(event));
  }

  void Deliver() {
    std::unique_lock lock(mutex_);
    if (delivering_) return;
    delivering_ = true;
    while (!pending_.empty()) {
      Event event = std::move(pending_.front());
      pending_.pop_front();
      std::vector<std::shared_ptr<Callback>> callbacks;
      callbacks.reserve(observers_.size());
      for (const Entry& e : observers_) callbacks.push_back(e.callback);
      lock.unlock();
      for (const auto& callback : callbacks) (*callback)(event);
      lock.lock();
    }
    delivering_ = false;
  }

 private:
  struct Entry {
    SubscriptionId id;
    std::shared_ptr<Callback> callback;
  };
  std::mutex mutex_;
  std::vector<Entry> observers_;
  std::deque<Event> pending_;
  SubscriptionId lastId_ = 0;
  bool delivering_ = false;
};

}  // namespace pelgrane::app
