#pragma once
// The job pool: "生成数据包" starts five workers over the job list; each takes the next job
// number under engineLock and runs the item pipeline; the last worker to leave its loop
// finishes the run (clean-up, package file, report; see run_end.h). Pause and stop are
// cooperative: workers pass the run's gate (run_gate.h) before each job, between stages and
// before every request (the stages' fetchers are gated, see request_gate.h), never while
// holding engineLock, and a stop also ends their requests in flight. No worker ever waits for
// the window thread, so the window thread may wait for the workers. The front ends see the
// commands below and the hooks of EngineFrontEnd; the run's state stays inside.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/notice.h"
#include "engine/engine_front_end.h"
#include "engine/engine_setup.h"
#include "rules/record_rules.h"

namespace pelgrane::engine {

// What the save-path box shows when "生成数据包" is pressed.
struct SavePathBox {
  bool showsHint = true;      // the hint text: use a default package on the desktop
  std::string packagePath;    // otherwise the chosen path (UTF-8) …
  std::string packageFolder;  // … and what ChooseSavePath derived from it
  std::string packageBaseName;
};

struct StartOutcome {
  bool started = false;
  std::optional<app::Notice> notice;  // the limit message box
  bool refused = false;               // askJournal answered Refuse
};

enum class StopAnswer { Yes, No, Cancel };

enum class StopOutcome {
  NotRunning,         // no run was going
  Continued,          // Cancel: the run goes on
  StoppedAndWritten,  // Yes: what was complete was written (or its failure logged)
  Stopped,            // No: nothing written, every row stays
  FinishedMeanwhile,  // the run finished on its own while the question was open (or is ending)
};

class DownloadEngine {
 public:
  explicit DownloadEngine(EngineSetup setup);
  ~DownloadEngine();  // stops a run still going and joins every worker
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // The listing rules the next runs apply to every item's record (null: none); not while a
  // run is going.
  void SetListingRules(std::shared_ptr<const rules::RecordRules> rules);
  // "生成数据包", on the window thread; returns once the workers are started.
  StartOutcome StartGeneration(const SavePathBox& box);

  // "暂停" / "继续": the workers stop at their next safe point, or go on. Returns the new caption.
  std::string TogglePause();
  // "继续" after a block (or a pause): the workers go on; nothing when they already do.
  void Resume();
  // True while the run is paused because a host blocked it.
  bool PausedByBlock() const;

  // Ends every worker: an item in progress is abandoned, requests in flight are aborted.
  // False when the normal finish had already begun (the run then finishes on its own).
  bool StopAll();

  // "停止": `ask` shows the three-answer question (the workers go on meanwhile).
  StopOutcome StopCommand(const std::function<StopAnswer()>& ask);
  // The command line giving up on a block: "停止" answered "是", with the items not done
  // failing as blocked by the host that blocked last, not as stopped.
  StopOutcome StopAfterBlock();
  // The same for a window thread that must stay free: after Yes or No, ending the workers and
  // writing the package run on a thread of the engine's, and this returns at once with what
  // that thread is doing; the front end learns the end through setGenerating(false) (and
  // openReport after Yes). Running() stays true until then.
  StopOutcome StopCommandInBackground(const std::function<StopAnswer()>& ask);

  bool Running() const;
  // Blocks until no run is going (for the command line and tests).
  void WaitUntilIdle();

  // The run's state, for the report and tests; read when no run is going.
  int TotalJobs() const;
  int Succeeded() const;
  int Failed() const;
  std::string PackageRows() const;
  std::string PackagePath() const;

  // "暂停" or "继续" (GBK).
  static std::string PauseCaption();
  static std::string ResumeCaption();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelgrane::engine
