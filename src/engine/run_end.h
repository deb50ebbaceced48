#pragma once
// The run's tally and its two ends. The tally (the next job, who succeeded with which row, why
// the others failed, how many workers are done) is guarded by engineLock, the lock the stages
// share for the category memory. The last worker to leave its loop finishes the run (clean-up,
// package file, failure list, report); "停止" → 是 writes what is complete instead, "否" drops
// the journal. The workers are done by then: nothing else writes the rows.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_setup.h"
#include "engine/failure_list.h"
#include "engine/run_gate.h"
#include "engine/run_journal.h"
#include "item/item_failure.h"
#include "rules/record_rules.h"

namespace pelgrane::engine {

// Where a run writes and how many jobs it has: set before its workers start, read-only after.
struct RunTarget {
  int totalJobs = 0;
  int formatVersion = 5;
  std::string packagePath;    // UTF-8
  std::string packageFolder;  // UTF-8
  std::string packageBaseName;
  std::string pictureFolder;  // absolute, as the picture stages and the journal's key take it
  std::shared_ptr<const rules::RecordRules> listingRules;  // null: none
};

class RunEnd {
 public:
  // Every piece outlives the run end.
  RunEnd(const EngineSetup& setup, const RunTarget& target, std::mutex& engineLock, RunJournal& journal,
         const RunGate& gate);
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

  // A new run of `jobCount` jobs, before its workers exist; what an earlier run finished (the
  // journal's rows) counts as done in this one, as if it had just succeeded.
  void Begin(std::size_t jobCount, const std::vector<JournalRow>& restored);

  // The next job number (1-based) past the restored ones; false when none is left.
  bool TakeJob(int& job);
  // An item with a title: its row joins the package, and what the listing rules changed in it
  // the changes list. False when the run was stopped meanwhile (the item is then abandoned).
  bool NoteSucceeded(std::size_t jobRow, const std::string& packageRow, rules::ItemChanges changes);
  // An item that ran to its end without a title, and why.
  void NoteFailed(std::size_t jobRow, const item::ItemFailure& failure);
  // A worker left its loop; true for the last one, which is to finish the run. A stopped worker
  // does not count.
  bool LeaveWorker();
  // A stop claims the run's end; false when the normal finish had already begun (or another
  // stop), which then stands.
  bool ClaimStop();

  // On the last worker: the clean-up, the package, the failure list and the report.
  void Finish(int workerNumber, int lastJob);
  // After a stop, the workers joined: "是" writes what is complete, "否" drops the journal.
  void AfterStop(bool write);

  int Succeeded() const;
  int Failed() const;
  std::string PackageRows() const;

 private:
  std::vector<FailedItem> FailedItems() const;   // once the workers are done
  bool WritePackageAndReport(std::string rows);  // the rows after the clean-up
  void Log(const std::string& message) const;

  const EngineSetup& setup_;
  const RunTarget& target_;
  RunJournal& journal_;
  const RunGate& gate_;

  // Guarded by engineLock_.
  std::mutex& engineLock_;
  int nextJob_ = 0;
  int succeeded_ = 0;
  int failed_ = 0;
  int finishedWorkers_ = 0;
  bool finishing_ = false;  // the last worker has left its loop, or a stop won: no other stop can win
  std::string packageRows_;
  std::vector<std::size_t> succeededRows_;       // job list rows of the items that succeeded this run
  std::vector<char> jobSucceeded_;               // by job row: restored or succeeded this run
  std::vector<item::ItemFailure> jobFailures_;   // by job row: why it failed, when it ran to its end
  std::vector<rules::ItemChanges> itemChanges_;  // of the items that succeeded this run, when changed
};

}  // namespace pelgrane::engine
