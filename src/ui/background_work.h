#pragma once
// Work the window thread must not wait for (reading a whole package, say): run on Qt's shared
// thread pool, its result handed back as a future that a QFutureWatcher owned by a widget
// delivers on the window thread. The work must touch no widget; a watcher destroyed first
// (its window closed) simply drops the result.
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

namespace pelgrane::ui {

template <typename Work>
QFuture<std::invoke_result_t<Work&>> RunInBackground(Work work) {
  using Result = std::invoke_result_t<Work&>;
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    promise->addResult(work());
    promise->finish();
  });
  return future;
}

}  // namespace pelgrane::ui
