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
#include "platform/utf8_path.h"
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

}  // namespace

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
  if (written) {
    if (setup_.frontEnd.showSavePathHint) setup_.frontEnd.showSavePathHint();
    // Exactly the rows of the items that succeeded in this run go, by position: not by title
    // (a failed item may share its title with a succeeded one) and not by selection. When the
    // file could not be written they stay, so that nothing downloaded is lost from the list.
    if (setup_.jobList != nullptr) setup_.jobList->DeleteRows(std::move(succeededRows));
  }
  if (setup_.frontEnd.openReport) {
    setup_.frontEnd.openReport(RunReport{totalJobs_, succeeded, failed, packageFolder_, written, packagePath_,
                                         outcome.reason, outcome.warning});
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
