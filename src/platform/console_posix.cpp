/*
 * Takes stop signals on one ordinary thread through sigwaitinfo instead of in a signal handler.
 * The constructor blocks the signals, Watch starts the thread, and EndWatch sets `finished`, wakes
 * the thread with SIGUSR1 and joins it. The destructor calls EndWatch as well, so State outlives
 * the thread that uses it.
 */
#include "platform/console.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace pelgrane::platform {

void PrepareConsoleOutput() {}

void UseStartingConsole() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

struct ConsoleStop::State {
  sigset_t signals{};
  std::atomic<bool> finished{false};
  std::thread thread;
};

ConsoleStop::ConsoleStop() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->signals);
  sigaddset(&state_->signals, SIGINT);
  sigaddset(&state_->signals, SIGTERM);
  sigaddset(&state_->signals, SIGUSR1);  // sent to the watching thread when watching is over
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
}

void ConsoleStop::Watch(std::function<void()> onStop) {
  State* state = state_.get();
  state->thread = std::thread([state, onStop = std::move(onStop)] {
    while (!state->finished) {
      const int signal = sigwaitinfo(&state->signals, nullptr);
      // SIGUSR1 or a failed wait only leads back to the loop test. `finished` is read again
      // because a stop signal may arrive while watching is being ended.
      if ((signal == SIGINT || signal == SIGTERM) && !state->finished) onStop();
    }
  });
}

ConsoleStop::~ConsoleStop() { EndWatch(); }

void ConsoleStop::EndWatch() {
  // Wake the watching thread at once instead of letting the exit wait for it.
  state_->finished = true;
  // False when Watch was never called or the thread is already joined, so EndWatch may be called
  // twice.
  if (state_->thread.joinable()) {
    pthread_kill(state_->thread.native_handle(), SIGUSR1);
    state_->thread.join();
  }
}

}  // namespace pelgrane::platform
