#pragma once
// The operation-log messages of a run, without the timestamp the log sink puts in front.
// GBK text; the spacing inside each message is exact.
#include <string>

#include "engine/block_detection.h"

namespace pelgrane::engine {

std::string PrepareRunMessage();  // "  准备开始采集宝贝……"
// A run that goes on from its journal: how many of its jobs were done already.
std::string ResumeRunMessage(int restored, int total);
std::string StartDownloadMessage(int worker, int job, int total, const std::string& title);
std::string StartBasicInfoMessage(int worker, int job, int total);
std::string BasicInfoDoneMessage(int worker, int job, int total);
std::string ItemDoneMessage(int worker, int job, int total);
std::string RunDoneMessage(int worker, int job, int total, int succeeded, int failed);
std::string PromoTablesStartMessage();
std::string PromoTablesDoneMessage();
std::string LinksStartMessage();
std::string LinksDoneMessage();
// A host asked for a login or a verification (or refused with a blocking status): the run pauses.
std::string BlockedMessage(const std::string& host, BlockKind kind, long status);
// The same while a result page of a listing is read (no CR LF: the collection log adds it).
std::string ListingBlockedMessage(const std::string& host, BlockKind kind, long status);

// The run's journal (paths UTF-8, reason the system's text in UTF-8): another program holds it,
// so nothing starts; or it cannot be written, so the run goes on without one.
std::string JournalBusyMessage(const std::string& journalPath);
std::string JournalBusyText(const std::string& journalPath);
std::string JournalUnavailableMessage(const std::string& journalPath, const std::string& reason);
std::string JournalUnavailableText(const std::string& journalPath, const std::string& reason);

// The limit message box text and its title (the title of the other notices too).
std::string JobLimitText();
std::string JobLimitTitle();

}  // namespace pelgrane::engine
