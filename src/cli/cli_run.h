#pragma once
// One command-line session: start-up, collection or list import, then either the list
// export or a whole "生成数据包" run, with the exit status the scripts rely on.
#include <atomic>
#include <memory>
#include <mutex>

#include "cli/cli_arguments.h"
#include "cli/console_output.h"

namespace pelgrane::engine {
class DownloadEngine;
}

namespace pelgrane::cli {
class BlockWatch;
}

namespace pelgrane::cli {

enum ExitStatus {
  kExitDone = 0,
  kExitNothingWritten = 1,
  kExitUsage = 2,
  kExitBlocked = 3,          // the run was given up on a block; the finished items are written
  kExitEveryItemFailed = 4,  // the run went to its end, but no item succeeded
};

class CliSession {
 public:
  CliSession(CliArguments arguments, ConsoleOutput& console);
  ~CliSession();

  // Runs to the end on the calling thread and returns the exit status.
  int Run();

  // Ctrl-C, from another thread: asks nothing. During a run it acts as "停止" answered
  // "是" (what is complete is written); before the run it ends collection at once.
  void Interrupt();

 private:
  CliArguments arguments_;
  ConsoleOutput& console_;
  // "停止" answered "是": what is complete is written.
  void StopAndWrite();
  // The same once the block watch's tries are used up; the items left fail as blocked.
  void GiveUpOnBlock();

  std::atomic<bool> interrupted_{false};
  std::mutex engineMutex_;
  engine::DownloadEngine* engine_ = nullptr;  // set while a run may be going
  BlockWatch* blockWatch_ = nullptr;          // the same
  bool gaveUpOnBlock_ = false;                // guarded by engineMutex_
};

}  // namespace pelgrane::cli
