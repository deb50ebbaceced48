#include "engine/run_end.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "app/whole_file.h"
#include "engine/engine_log_lines.h"
#include "package/description_fields.h"
#include "package/description_links.h"
#include "package/package_writer.h"
#include "package/promo_tables.h"
#include "platform/utf8_path.h"
#include "rules/changes_list.h"
#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::engine {

namespace {

bool Contains(const std::string& text, std::string_view needle, bool ignoreCase) {
  return text::FindText(text, needle, 0, ignoreCase) != text::npos;
}

// Link removal or rewriting, in the description fields only.
std::string ProcessLinks(const std::string& rows, int formatVersion, const app::LiveOptionValues& options) {
  const bool remove = options.linkHandling == app::LinkHandling::Remove;
  return package::CleanDescriptionFields(rows, formatVersion, [&](std::string_view description) {
    return package::ProcessDescriptionLinks(description, remove, options.replacementLink);
  });
}

// The failure list beside the package; a list an earlier run left there goes when none failed.
// Its path when written.
std::string WriteFailedList(const std::string& packagePath, const std::vector<FailedItem>& items) {
  const std::string path = FailedListPathFor(packagePath);
  const std::filesystem::path file = platform::PathFromUtf8(path);
  if (items.empty()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return {};
  }
  return app::WriteWholeFile(file, FailedListFile(items)) ? path : std::string();
}

// The changes list beside the package, the same way: an earlier run's goes when nothing changed.
std::string WriteChangesList(const std::string& packagePath, const std::vector<rules::ItemChanges>& items) {
  const std::string path = rules::ChangesListPathFor(packagePath);
  const std::filesystem::path file = platform::PathFromUtf8(path);
  if (items.empty()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return {};
  }
  return app::WriteWholeFile(file, rules::ChangesListFile(items)) ? path : std::string();
}

}  // namespace

RunEnd::RunEnd(const EngineSetup& setup, const RunTarget& target, std::mutex& engineLock, RunJournal& journal,
               const RunGate& gate)
    : setup_(setup), target_(target), journal_(journal), gate_(gate), engineLock_(engineLock) {}

void RunEnd::Log(const std::string& message) const {
  if (setup_.log) setup_.log(message);
}

void RunEnd::Begin(std::size_t jobCount, const std::vector<JournalRow>& restored) {
  std::lock_guard<std::mutex> lock(engineLock_);
  nextJob_ = 0;
  succeeded_ = 0;
  failed_ = 0;
  finishedWorkers_ = 0;
  finishing_ = false;
  packageRows_.clear();
  succeededRows_.clear();
  itemChanges_.clear();
  jobSucceeded_.assign(jobCount, 0);
  jobFailures_.assign(jobCount, item::ItemFailure{});
  for (const JournalRow& row : restored) {
    packageRows_ += row.row;
    ++succeeded_;
    succeededRows_.push_back(row.jobRow);
    jobSucceeded_[row.jobRow] = 1;
  }
}

bool RunEnd::TakeJob(int& job) {
  std::lock_guard<std::mutex> lock(engineLock_);
  while (nextJob_ < target_.totalJobs && jobSucceeded_[static_cast<std::size_t>(nextJob_)] != 0) ++nextJob_;
  if (nextJob_ >= target_.totalJobs) return false;
  job = ++nextJob_;
  return true;
}

bool RunEnd::NoteSucceeded(std::size_t jobRow, const std::string& packageRow, rules::ItemChanges changes) {
  std::lock_guard<std::mutex> lock(engineLock_);
  if (gate_.StopRequested()) return false;
  packageRows_ += packageRow;
  ++succeeded_;
  succeededRows_.push_back(jobRow);
  jobSucceeded_[jobRow] = 1;
  if (!changes.fields.empty()) itemChanges_.push_back(std::move(changes));
  return true;
}

void RunEnd::NoteFailed(std::size_t jobRow, const item::ItemFailure& failure) {
  std::lock_guard<std::mutex> lock(engineLock_);
  jobFailures_[jobRow] = failure;
}

bool RunEnd::LeaveWorker() {
  std::lock_guard<std::mutex> lock(engineLock_);
  if (gate_.StopRequested()) return false;
  ++finishedWorkers_;
  if (finishedWorkers_ != kWorkerCount) return false;
  failed_ = target_.totalJobs - succeeded_;
  finishing_ = true;
  return true;
}

bool RunEnd::ClaimStop() {
  std::lock_guard<std::mutex> lock(engineLock_);
  if (finishing_) return false;
  finishing_ = true;  // a second stop (or the engine's end) now waits for this one
  return true;
}

int RunEnd::Succeeded() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return succeeded_;
}

int RunEnd::Failed() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return failed_;
}

std::string RunEnd::PackageRows() const {
  std::lock_guard<std::mutex> lock(engineLock_);
  return packageRows_;
}

std::vector<FailedItem> RunEnd::FailedItems() const {
  // Never run, or abandoned on the way: the stop is why, or the block it gave up on.
  const item::ItemFailure undone = gate_.UndoneFailure();
  std::vector<FailedItem> items;
  std::lock_guard<std::mutex> lock(engineLock_);
  for (std::size_t row = 0; row < jobSucceeded_.size(); ++row) {
    if (jobSucceeded_[row] != 0) continue;
    FailedItem item;
    if (setup_.jobList != nullptr && row < setup_.jobList->RowCount()) {
      item.id = setup_.jobList->Cell(row, collect::JobColumn::Id);
      item.title = text::GbkToUtf8(setup_.jobList->Cell(row, collect::JobColumn::Title));
    }
    item.failure = jobFailures_[row];
    if (item.failure.reason == item::FailureReason::None) item.failure = undone;
    items.push_back(std::move(item));
  }
  return items;
}

void RunEnd::Finish(int workerNumber, int lastJob) {
  // The other four workers have left their loops: nothing else writes the rows now.
  if (setup_.frontEnd.clearPastedAddresses) setup_.frontEnd.clearPastedAddresses();
  const app::LiveOptionValues options = setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{};

  std::string rows = PackageRows();
  if (options.dropPromoTables && Contains(rows, "TABLE", true)) {
    Log(PromoTablesStartMessage());
    // Tables go from the description fields only, like links below.
    rows = package::CleanDescriptionFields(rows, target_.formatVersion, package::RemovePromoTables);
    Log(PromoTablesDoneMessage());
  }
  if (options.linkHandling != app::LinkHandling::Leave && Contains(rows, "href", true)) {
    Log(LinksStartMessage());
    rows = ProcessLinks(rows, target_.formatVersion, options);
    Log(LinksDoneMessage());
  }
  Log(RunDoneMessage(workerNumber, lastJob, target_.totalJobs, Succeeded(), Failed()));
  WritePackageAndReport(std::move(rows));
}

bool RunEnd::WritePackageAndReport(std::string rows) {
  const package::PackageWriteOutcome outcome =
      package::WritePackage(rows, target_.formatVersion, platform::PathFromUtf8(target_.packagePath), setup_.log);
  const bool written = outcome.written;
  int succeeded = 0;
  int failed = 0;
  std::vector<std::size_t> succeededRows;
  std::vector<rules::ItemChanges> changes;
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    packageRows_ = std::move(rows);
    succeeded = succeeded_;
    failed = failed_;
    succeededRows = succeededRows_;
    changes = itemChanges_;
  }
  // Written: nothing is left to go on with. Not written: the journal keeps the items for a
  // later try.
  if (written) {
    journal_.Remove();
  } else {
    journal_.Close();
  }
  std::vector<FailedItem> failedItems = FailedItems();
  std::string failedListPath = WriteFailedList(target_.packagePath, failedItems);
  // The list goes with the package it describes: an unwritten package leaves the earlier one's.
  std::string changesListPath = written ? WriteChangesList(target_.packagePath, changes) : std::string();
  const rules::ChangeCounts counts = rules::CountChanges(changes);
  if (written) {
    if (setup_.frontEnd.showSavePathHint) setup_.frontEnd.showSavePathHint();
    // Exactly the rows of the items that succeeded in this run go, by position: not by title
    // (a failed item may share its title with a succeeded one) and not by selection. When the
    // file could not be written they stay, so that nothing downloaded is lost from the list.
    if (setup_.jobList != nullptr) setup_.jobList->DeleteRows(std::move(succeededRows));
  }
  if (setup_.frontEnd.openReport) {
    setup_.frontEnd.openReport(RunReport{target_.totalJobs, succeeded, failed, target_.packageFolder, written,
                                         target_.packagePath, outcome.reason, outcome.warning, std::move(failedItems),
                                         std::move(failedListPath), target_.listingRules, counts.itemsChanged,
                                         counts.wordsFound, std::move(changesListPath)});
  }
  return written;
}

void RunEnd::AfterStop(bool write) {
  if (!write) {
    journal_.Remove();
    return;
  }

  // The workers are joined: the rows, the count and the selection are final.
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    failed_ = target_.totalJobs - succeeded_;
  }
  const app::LiveOptionValues options = setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{};
  // Unlike the normal finish: no table removal, and "href" only in small letters.
  std::string rows = PackageRows();
  if (options.linkHandling != app::LinkHandling::Leave && Contains(rows, "href", false)) {
    Log(LinksStartMessage());
    rows = ProcessLinks(rows, target_.formatVersion, options);
    Log(LinksDoneMessage());
  }
  WritePackageAndReport(std::move(rows));
}

}  // namespace pelgrane::engine
