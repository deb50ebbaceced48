#pragma once
// What a run tells the window or the command line: the hooks the front end lends the engine
// (EngineFrontEnd) and what they carry (the completion report's totals, an unfinished journal).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/failure_list.h"
#include "engine/journal_difference.h"
#include "rules/record_rules.h"

namespace pelgrane::engine {

// The totals the completion report shows.
struct RunReport {
  int totalJobs = 0;
  int succeeded = 0;
  int failed = 0;
  std::string packageFolder;            // UTF-8; "打开生成数据包的文件夹" opens it
  bool written = false;                 // the package file was written
  std::string packagePath;              // UTF-8; the file written (or meant to be), for "检查数据包"
  std::string writeFailure;             // not written: why (system text)
  std::string writeWarning;             // written, but its folder could not be flushed (system text)
  std::vector<FailedItem> failedItems;  // one per failed item, as many as `failed`
  std::string failedListPath;           // UTF-8; the list written beside the package, or empty
  // The listing rules of the run (null: none), what they changed and where that is listed.
  std::shared_ptr<const rules::RecordRules> listingRules;
  int itemsChanged = 0;
  int forbiddenWordsFound = 0;
  std::string changesListPath;  // UTF-8; empty when nothing changed or the list could not be written
};

// An unfinished journal found beside the package a run is about to write.
struct JournalFound {
  std::string journalPath;  // UTF-8
  bool matches = false;     // it can be gone on with: its job list and key are this run's
  JournalDifference difference = JournalDifference::Damaged;  // why not, when it does not match
  std::string recordedPictureFolder;  // UTF-8; the picture folder it was written for, if readable
  int finishedItems = 0;              // items it holds as done
};

enum class JournalAnswer {
  Continue,  // restore its items and run only the others (only when it matches)
  Discard,   // delete it and run every job afresh
  Refuse,    // start nothing
};

// What the front end lets the engine do to the window. Every hook may be called from a worker
// thread and must not wait for the window thread (queue the work there instead).
struct EngineFrontEnd {
  std::function<void(bool generating)> setGenerating;
  std::function<void(const RunReport& report)> openReport;
  std::function<void(const std::string& packagePath)> showSavePath;  // default path into the box
  std::function<void()> showSavePathHint;                            // box back to its hint
  std::function<void()> clearPastedAddresses;
  std::function<void(const std::string& caption)> setPauseCaption;  // "暂停" / "继续" (GBK)
  // Once as the run starts (0, before any worker exists) and after each item that ran to its
  // end, failed ones included: how many have, of the jobs this run has (the rows left once
  // those without an id were removed).
  std::function<void(int finishedItems, int totalJobs)> progress;
  // On the thread that starts the run, before any worker: what to do with an unfinished
  // journal of an earlier run. Unset: it is discarded.
  std::function<JournalAnswer(const JournalFound& found)> askJournal;
  // A host blocked a request (a login or verification demand, or a blocking status): every
  // worker is paused and the blocked request waits to be sent again. Once per block, until the
  // run is resumed; `host` as in the log line.
  std::function<void(const std::string& host)> blocked;
};

}  // namespace pelgrane::engine
