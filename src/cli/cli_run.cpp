/*
 * Carries one command-line session from start-up to its exit status. Run loads settings and login,
 * then logs in or out, or fills a job list from a file or by collecting and either exports it or
 * gives it to a DownloadEngine. While the engine works, the session's thread sits in
 * BlockWatch::Watch, which the engine's hooks feed. Interrupt and GiveUpOnBlock reach the engine
 * through engine_ and blockWatch_, which engineMutex_ guards and which are set only between a
 * successful start and the engine falling idle.
 */
#include "cli/cli_run.h"

#include <filesystem>
#include <optional>

#include "app/live_options.h"
#include "app/operation_log.h"
#include "app/out_path.h"
#include "app/save_path.h"
#include "app/startup.h"
#include "app/version_check.h"
#include "cli/block_watch.h"
#include "cli/cli_login.h"
#include "cli/listing_back_off.h"
#include "collect/add_to_list.h"
#include "collect/job_list.h"
#include "collect/list_file.h"
#include "collect/program_collect_environment.h"
#include "engine/blocking_settings.h"
#include "engine/completion_report_text.h"
#include "engine/download_engine.h"
#include "engine/failure_list.h"
#include "engine/listing_block_check.h"
#include "engine/standard_setup.h"
#include "login/saved_login.h"
#include "net/network_setup.h"
#include "net/wait_hook.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"
#include "rules/changes_list.h"
#include "rules/default_forbidden_words.h"
#include "rules/run_rules.h"
#include "text/charset.h"

namespace pelgrane::cli {
namespace {

// Notices hold GBK and the console takes UTF-8. A notice with a title becomes "title: text", one
// without just the text.
std::string NoticeText(const app::Notice& notice) {
  std::string text = text::GbkToUtf8(notice.text);
  return notice.title.empty() ? text : text::GbkToUtf8(notice.title) + ": " + text;
}

// Joins the positional addresses the way the multi-address editor would hold them.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    // The break goes in front of a line once there is text, so "a" and "b" give "a\r\nb" with no
    // break at the end. Empty lines at the start leave no trace.
    if (!joined.empty()) joined += "\r\n";
    joined += text::Utf8ToGbk(line);
  }
  return joined;
}

// Why a journal cannot be gone on with, after "the journal <path> ".
std::string JournalDifferenceText(const engine::JournalFound& found) {
  // There is no default label, so a compiler can warn when a new difference gets no case. The text
  // is asked for only when the journal does not match, and None therefore shares the last sentence
  // with Damaged.
  switch (found.difference) {
    case engine::JournalDifference::JobList:
      return "is of another job list";
    case engine::JournalDifference::RowSettings:
      return "was written with other settings (the package layout or the sale and picture options); "
             "run with the settings it had and --resume to go on with it";
    case engine::JournalDifference::PictureFolder:
      return "was written for the picture folder " + found.recordedPictureFolder +
             " (the package was moved since); move it back and add --resume to go on with it";
    case engine::JournalDifference::None:
    case engine::JournalDifference::Damaged:
      break;
  }
  return "is damaged or of an older version";
}

}  // namespace

CliSession::CliSession(CliArguments arguments, ConsoleOutput& console)
    : arguments_(std::move(arguments)), console_(console) {}

CliSession::~CliSession() = default;

// Locks engineMutex_, so it has to be called from an ordinary thread and not from inside a signal
// handler.
void CliSession::Interrupt() {
  // Set before the pointers are looked at. If the engine is not published yet, Run finds the flag
  // right after publishing it and calls Interrupt again.
  interrupted_ = true;
  {
    // Held only for this block, because StopAndWrite locks engineMutex_ itself.
    std::lock_guard lock(engineMutex_);
    if (blockWatch_ != nullptr) blockWatch_->Interrupt();
  }
  StopAndWrite();
}

void CliSession::StopAndWrite() {
  std::lock_guard lock(engineMutex_);
  // Null before the engine has started and after it has fallen idle, so a stop outside that span
  // does nothing here. The lock keeps Run from clearing the pointer and destroying the engine
  // during the call.
  if (engine_ != nullptr && engine_->Running()) {
    engine_->StopCommand([] { return engine::StopAnswer::Yes; });
  }
}

void CliSession::GiveUpOnBlock() {
  std::lock_guard lock(engineMutex_);
  // Recorded even if the engine has just stopped running. Run reads it under the same lock to
  // choose kExitBlocked.
  gaveUpOnBlock_ = true;
  if (engine_ != nullptr && engine_->Running()) engine_->StopAfterBlock();
}

int CliSession::Run() {
  net::InitializeNetwork();

  // A relative --home is resolved once against the current directory, because this path is used
  // right up to the saving of the login at the end.
  const std::filesystem::path home = arguments_.home.empty()
                                         ? platform::ProgramFolder()
                                         : std::filesystem::absolute(platform::PathFromUtf8(arguments_.home));
  app::StartupResult startup = app::StartCore(home);
  // Problems are only told. What ends the session is startup.failure, tested below the login
  // branch.
  for (const std::string& problem : startup.problems) console_.WriteError(problem);
  // Logging in needs no credentials: it goes on where a run could not.
  if (startup.deployment && (arguments_.login || arguments_.logout)) {
    if (!startup.deployment->caFile.empty()) net::SetExtraCaFile(startup.deployment->caFile);
    // Answered before the saved login is loaded, since a logout only has to remove it.
    if (arguments_.logout) return RunLogout(*startup.deployment, console_);
    for (const std::string& problem : login::LoadSavedLogin(home)) console_.WriteError(problem);
    return RunLogin(*startup.deployment, console_);
  }
  if (startup.failure) {
    console_.WriteError(NoticeText(*startup.failure));
    return kExitUsage;
  }
  // From here on the settings are taken as present: StartCore has to fill them whenever it reports
  // no failure.
  const app::DeploymentSettings& deployment = *startup.deployment;
  if (auto notice = app::CheckLatestVersion(deployment.latestVersion)) console_.WriteError(NoticeText(*notice));
  if (!deployment.caFile.empty() && !net::SetExtraCaFile(deployment.caFile)) {
    console_.WriteError("caFile " + deployment.caFile + " holds no readable certificate; using the system store only");
  }
  // The login of an earlier --login or window; whatever the run's answers change in it is kept
  // for the next one, however this one ends.
  for (const std::string& problem : login::LoadSavedLogin(home)) console_.WriteError(problem);
  // A destructor does the saving, so each return below is covered. Locals die in reverse order, so
  // it runs after the engine is gone, while `home`, declared earlier, is still there to refer to.
  struct SaveAtEnd {
    const std::filesystem::path& home;
    ConsoleOutput& console;
    ~SaveAtEnd() {
      // A failed save is told but leaves the exit status as it is, for the return value is already
      // fixed by now.
      if (const std::string problem = login::SaveLogin(home); !problem.empty()) console.WriteError(problem);
    }
  } saveAtEnd{home, console_};

  // The listing rules before anything is fetched: a malformed value stops the run here.
  rules::RunRulesLoad listingRules;
  // An export downloads nothing and applies no rules, so a faulty rules file does not stand in its
  // way.
  if (arguments_.exportList.empty()) {
    if (!rules::EnsureForbiddenWordsFile(home)) {
      console_.WriteError("the forbidden-words list cannot be written into " + platform::Utf8FromPath(home));
    }
    // An empty path has to stay empty, because it asks LoadRunRules for rules.ini in the home
    // folder.
    const std::filesystem::path rulesFile = arguments_.rules.empty()
                                                ? std::filesystem::path()
                                                : std::filesystem::absolute(platform::PathFromUtf8(arguments_.rules));
    listingRules = rules::LoadRunRules(home, rulesFile);
    if (!listingRules.error.empty()) {
      console_.WriteError(listingRules.error);
      return kExitUsage;
    }
  }

  app::OperationLog log;
  // Subscribed before collecting, which gets the same log, so that its lines reach the console
  // too.
  const app::SubscriptionId logSubscription =
      log.Subscribe([this](const app::LogEntry& entry) { console_.WriteLog(entry.text); });
  collect::JobList jobList;

  // Collection, or the list file in its place.
  if (!arguments_.listFile.empty()) {
    const collect::ListFileOutcome imported = collect::ImportList(jobList, arguments_.listFile);
    // The notice is printed whether or not the import worked; `done` alone decides if the session
    // goes on.
    if (imported.notice) console_.WriteError(NoticeText(*imported.notice));
    if (!imported.done) return kExitUsage;
  } else {
    collect::AddressBox box;
    box.SetCollectMode(arguments_.mode);
    if (arguments_.mode == collect::CollectMode::SingleItem) {
      box.AcceptMultiAddress(JoinLines(arguments_.addresses));
    } else {
      // front() exists here: ParseCliArguments refuses a run that has neither a list file nor an
      // address.
      box.SetText(text::Utf8ToGbk(arguments_.addresses.front()));
    }
    collect::ListSource source;
    collect::CollectEnvironment environment = collect::ProgramCollectEnvironment(log, jobList, deployment);
    const engine::BlockingSettings blocking = engine::BlockingSettingsFrom(deployment);
    ListingBackOff backOff(blocking.retry, interrupted_,
                           [this](const std::string& line) { console_.WriteError(line); });
    environment.blockOf = engine::ListingBlockCheck(blocking.markers);
    // Refers to the local backOff, which therefore has to outlive AddToList. Afterwards its
    // GivenUpHost tells whether the waiting was in vain.
    environment.waitOutBlock = [&backOff](const std::string& host, int attempt) { return backOff.Wait(host, attempt); };
    // Nothing is taken from AddToList's return, so a refused page range is carried out of the
    // callback in this flag.
    bool rangeRefused = false;
    const collect::PageRangeQuestion question =
        collect::FixedPageRangeAnswer(arguments_.pages, [&](const std::string& message) {
          rangeRefused = true;
          console_.WriteError(text::GbkToUtf8(message));
        });
    {
      // Ctrl-C during collection ends the page requests at once.
      net::ScopedCancelFlag cancel(&interrupted_);
      // The cancel flag ends with the braces around this call. During the download Ctrl-C has to
      // go through StopAndWrite, which lets the finished items be written.
      collect::AddToList(box, source, environment, question);
    }
    if (rangeRefused) return kExitUsage;
    if (!backOff.GivenUpHost().empty()) {
      console_.WriteError("the listing stayed blocked by " + backOff.GivenUpHost() +
                          ": the job list is incomplete and nothing was run; log in or wait, then run again");
      return kExitNothingWritten;
    }
  }
  // An interrupted collection may have left only part of the list, so it is neither exported nor
  // run.
  if (interrupted_) return kExitNothingWritten;

  if (!arguments_.exportList.empty()) {
    const collect::ListFileOutcome exported = collect::ExportList(jobList, arguments_.exportList);
    if (exported.notice) console_.WriteError(NoticeText(*exported.notice));
    // Without this line an export that fails with no notice would end in a failing status and no
    // reason.
    if (!exported.done && !exported.notice) console_.WriteError("the job list is empty: nothing exported");
    return exported.done ? kExitDone : kExitNothingWritten;
  }

  // "生成数据包" to the end.
  app::LiveOptions options;
  options.Publish(startup.settings);
  // Laid over the saved settings, so it has to follow Publish.
  if (arguments_.formatVersion) {
    app::MirroredSettings mirrored = options.Mirrored();
    mirrored.formatVersion = *arguments_.formatVersion;
    options.SetMirrored(mirrored);
    // As if the version had been chosen and saved: the radio buttons show it too.
    options.Update([&](app::LiveOptionValues& v) {
      v.formatChoice = mirrored.formatVersion == 4 ? app::FormatChoice::Version4 : app::FormatChoice::Version5;
    });
  }
  engine::SavePathBox box;
  // Without --out the box keeps its initial values, which stand for the default package.
  if (!arguments_.out.empty()) {
    const app::SavePathChoice choice =
        app::ChooseSavePath(app::OutPathAsChosen(arguments_.out, std::filesystem::current_path()));
    if (choice.notice) {
      console_.WriteError(NoticeText(*choice.notice));
      return kExitUsage;
    }
    box.showsHint = false;
    box.packagePath = choice.boxText;
    box.packageFolder = choice.packageFolder;
    box.packageBaseName = choice.packageBaseName;
  }

  // The report, its mutex and blockWatch are captured by reference in the engine's hooks. They are
  // declared outside the engine's block so that they outlive it.
  std::optional<engine::RunReport> report;
  std::mutex reportMutex;

  engine::EngineSetup setup = engine::StandardEngineSetup(deployment, jobList, log, options);
  setup.frontEnd.openReport = [&](const engine::RunReport& r) {
    std::lock_guard lock(reportMutex);
    report = r;
  };
  // Every item that ran to its end moves the bar, failed ones too, against the jobs the run
  // really has (rows without an id are gone by then).
  BlockWatch blockWatch(engine::BlockingSettingsFrom(deployment).retry);
  setup.frontEnd.progress = [this, &blockWatch](int finished, int totalJobs) {
    // A call with 0 finished shows no progress past a block. Counted as a finished item, it would
    // give the block watch fresh tries for nothing.
    if (finished > 0) blockWatch.NoteItemFinished();
    console_.ShowProgress(finished, totalJobs);
  };
  setup.frontEnd.blocked = [&blockWatch](const std::string& host) { blockWatch.NoteBlocked(host); };
  setup.frontEnd.setGenerating = [&blockWatch](bool generating) {
    // Lets Watch return. Without it the session's thread would go on waiting after a run that
    // ended by itself.
    if (!generating) blockWatch.NoteRunEnded();
  };
  // An unfinished run's journal beside the package: gone on with only when asked to, so that
  // a script never mixes two runs by accident.
  setup.frontEnd.askJournal = [this](const engine::JournalFound& found) {
    // Tested before --resume, so that the option cannot force a run onto a journal that does not
    // fit.
    if (!found.matches) {
      console_.WriteError("the journal " + found.journalPath + " " + JournalDifferenceText(found) +
                          ": nothing run; delete it to run afresh");
      return engine::JournalAnswer::Refuse;
    }
    if (!arguments_.resume) {
      console_.WriteError("an unfinished run left the journal " + found.journalPath + " (" +
                          std::to_string(found.finishedItems) +
                          " items done): nothing run; add --resume to go on with it, or delete it to run afresh");
      return engine::JournalAnswer::Refuse;
    }
    return engine::JournalAnswer::Continue;
  };

  // Stays like this when the run starts but no report arrives, or when the report says that
  // nothing was written.
  int status = kExitNothingWritten;
  {
    engine::DownloadEngine engine(std::move(setup));
    engine.SetListingRules(listingRules.rules);
    const engine::StartOutcome started = engine.StartGeneration(box);
    if (started.notice) console_.WriteError(NoticeText(*started.notice));
    if (started.started) {
      {
        std::lock_guard lock(engineMutex_);
        // Published only after a successful start. From here on another thread can stop the engine
        // through Interrupt.
        engine_ = &engine;
        blockWatch_ = &blockWatch;
      }
      // Ctrl-C may have come after the check that follows collection, when engine_ was still null
      // and there was nothing to stop. The call stands outside the block above because Interrupt
      // takes the same lock.
      if (interrupted_) Interrupt();
      // Blocks this thread for the length of the run. Resume needs no lock, since the engine is
      // destroyed by this same thread, later on.
      blockWatch.Watch([&engine] { engine.Resume(); }, [this] { GiveUpOnBlock(); },
                       [this](const std::string& line) { console_.WriteError(line); });
      // The report is read and the pointers are cleared only when the engine is idle; before that
      // its threads may still call the hooks.
      engine.WaitUntilIdle();
      bool gaveUpOnBlock = false;
      {
        std::lock_guard lock(engineMutex_);
        // Cleared under the lock, so an Interrupt at this moment either finishes its call first or
        // finds null.
        engine_ = nullptr;
        blockWatch_ = nullptr;
        gaveUpOnBlock = gaveUpOnBlock_;
      }
      console_.EndProgress();
      std::lock_guard lock(reportMutex);
      if (report) {
        console_.WriteError("total " + std::to_string(report->totalJobs) + ", succeeded " +
                            std::to_string(report->succeeded) + ", failed " + std::to_string(report->failed));
        for (const auto& [reason, count] : engine::FailureCounts(report->failedItems)) {
          console_.WriteError("  " + engine::FailureReasonName(reason) + ": " + std::to_string(count));
        }
        if (!report->failedListPath.empty()) console_.WriteError("failed items: " + report->failedListPath);
        if (report->listingRules) {
          console_.WriteError("listing rules: " + std::to_string(report->itemsChanged) + " items changed, " +
                              std::to_string(report->forbiddenWordsFound) + " forbidden words found");
        }
        if (!report->changesListPath.empty()) console_.WriteError("changes: " + report->changesListPath);
        const engine::CompletionReportText text = engine::CompletionReportTextOf(*report);
        if (!text.note.empty()) console_.WriteError(text::GbkToUtf8(text.title + " " + text.note));
        // A script must tell a run that delivered from one a block cut short or in which no
        // item succeeded, though each wrote its package. Ctrl-C is the user's own stop.
        if (report->written) {
          // Comes first, so a run given up on a block reports that even if no item succeeded.
          // Otherwise 0 succeeded and 10 failed gives kExitEveryItemFailed, while 1 and 9, or 0
          // and 0, give kExitDone.
          if (gaveUpOnBlock) {
            status = kExitBlocked;
          } else if (!interrupted_ && report->succeeded == 0 && report->failed > 0) {
            status = kExitEveryItemFailed;
          } else {
            status = kExitDone;
          }
        }
      }
    } else {
      status = started.notice || started.refused ? kExitUsage : kExitNothingWritten;
    }
  }
  // The engine is already destroyed here, so its last log lines have still reached the console.
  log.Unsubscribe(logSubscription);
  return status;
}

}  // namespace pelgrane::cli
