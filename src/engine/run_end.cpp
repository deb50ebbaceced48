// The two ends of a run: the normal finish on the last worker, and "停止".
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/download_engine.h"
#include "engine/engine_log_lines.h"
#include "package/description_fields.h"
#include "package/description_links.h"
#include "package/package_writer.h"
#include "package/promo_tables.h"
#include "app/whole_file.h"
#include "platform/utf8_path.h"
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

}  // namespace

std::vector<FailedItem> DownloadEngine::FailedItems() const {
  // Never run, or abandoned on the way: the stop is why, or the block it gave up on.
  item::ItemFailure undone{item::FailureReason::Stopped, {}, 0};
  if (stopAfterBlock_.load()) {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    if (lastBlock_.reason == item::FailureReason::Blocked) undone = lastBlock_;
  }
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

void DownloadEngine::FinishRun(int workerNumber, int lastJob) {
  // The other four workers have left their loops: nothing else writes the rows now.
  if (setup_.frontEnd.clearPastedAddresses) setup_.frontEnd.clearPastedAddresses();
  const app::LiveOptionValues options =
      setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{};

  std::string rows = PackageRows();
  if (options.dropPromoTables && Contains(rows, "TABLE", true)) {
    Log(PromoTablesStartMessage());
    // Tables go from the description fields only, like links below.
    rows = package::CleanDescriptionFields(rows, formatVersion_, package::RemovePromoTables);
    Log(PromoTablesDoneMessage());
  }
  if (options.linkHandling != app::LinkHandling::Leave && Contains(rows, "href", true)) {
    Log(LinksStartMessage());
    rows = ProcessLinks(rows, formatVersion_, options);
    Log(LinksDoneMessage());
  }
  Log(RunDoneMessage(workerNumber, lastJob, totalJobs_, Succeeded(), Failed()));
  WritePackageAndReport(std::move(rows));
  EndRun();
}

bool DownloadEngine::WritePackageAndReport(std::string rows) {
  const package::PackageWriteOutcome outcome =
      package::WritePackage(rows, formatVersion_, platform::PathFromUtf8(packagePath_), setup_.log);
  const bool written = outcome.written;
  int succeeded = 0;
  int failed = 0;
  std::vector<std::size_t> succeededRows;
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    packageRows_ = std::move(rows);
    succeeded = succeeded_;
    failed = failed_;
    succeededRows = succeededRows_;
  }
  // Written: nothing is left to go on with. Not written: the journal keeps the items for a
  // later try.
  if (written) {
    journal_.Remove();
  } else {
    journal_.Close();
  }
  std::vector<FailedItem> failedItems = FailedItems();
  std::string failedListPath = WriteFailedList(packagePath_, failedItems);
  if (written) {
    if (setup_.frontEnd.showSavePathHint) setup_.frontEnd.showSavePathHint();
    // Exactly the rows of the items that succeeded in this run go, by position: not by title
    // (a failed item may share its title with a succeeded one) and not by selection. When the
    // file could not be written they stay, so that nothing downloaded is lost from the list.
    if (setup_.jobList != nullptr) setup_.jobList->DeleteRows(std::move(succeededRows));
  }
  if (setup_.frontEnd.openReport) {
    setup_.frontEnd.openReport(RunReport{totalJobs_, succeeded, failed, packageFolder_, written, packagePath_,
                                         outcome.reason, outcome.warning, std::move(failedItems),
                                         std::move(failedListPath)});
  }
  return written;
}

StopOutcome DownloadEngine::StopCommand(const std::function<StopAnswer()>& ask) {
  if (!Running()) return StopOutcome::NotRunning;
  const StopAnswer answer = ask ? ask() : StopAnswer::Cancel;
  if (answer == StopAnswer::Cancel) return StopOutcome::Continued;
  // The run may have finished on its own while the question was open: the finish stands.
  if (!RequestStop()) return StopOutcome::FinishedMeanwhile;
  FinishStop(answer);
  return answer == StopAnswer::No ? StopOutcome::Stopped : StopOutcome::StoppedAndWritten;
}

StopOutcome DownloadEngine::StopAfterBlock() {
  stopAfterBlock_ = true;
  const StopOutcome outcome = StopCommand([] { return StopAnswer::Yes; });
  stopAfterBlock_ = false;
  return outcome;
}

StopOutcome DownloadEngine::StopCommandInBackground(const std::function<StopAnswer()>& ask) {
  if (!Running()) return StopOutcome::NotRunning;
  const StopAnswer answer = ask ? ask() : StopAnswer::Cancel;
  if (answer == StopAnswer::Cancel) return StopOutcome::Continued;
  if (!RequestStop()) return StopOutcome::FinishedMeanwhile;
  JoinStopper();  // an earlier stop's thread, past its EndRun
  stopper_ = std::thread([this, answer] { FinishStop(answer); });
  return answer == StopAnswer::No ? StopOutcome::Stopped : StopOutcome::StoppedAndWritten;
}

void DownloadEngine::FinishStop(StopAnswer answer) {
  JoinWorkers();
  if (answer == StopAnswer::No) {
    journal_.Remove();
    EndRun();
    return;
  }

  // The workers are joined: the rows, the count and the selection are final.
  {
    std::lock_guard<std::mutex> lock(engineLock_);
    failed_ = totalJobs_ - succeeded_;
  }
  const app::LiveOptionValues options =
      setup_.options != nullptr ? setup_.options->Values() : app::LiveOptionValues{};
  // Unlike the normal finish: no table removal, and "href" only in small letters.
  std::string rows = PackageRows();
  if (options.linkHandling != app::LinkHandling::Leave && Contains(rows, "href", false)) {
    Log(LinksStartMessage());
    rows = ProcessLinks(rows, formatVersion_, options);
    Log(LinksDoneMessage());
  }
  WritePackageAndReport(std::move(rows));
  EndRun();
}

}  // namespace pelgrane::engine
