#pragma once
// The run journal beside the package ("<package>.journal"): the run's job ids and what shapes
// its rows first, then one record per item as it succeeds (its rendered row) and one per
// picture before it is written, so that a run cut short by a crash, a kill or a power cut can
// go on where it was. One record a line, bytes escaped so that the
// rows' own line ends stay inside it, each with a checksum: a line torn by a kill mid-write,
// or damaged, is skipped and that item simply runs again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/journal_difference.h"
#include "platform/locked_file.h"

namespace pelgrane::engine {

// One finished item: its row in the job list (0-based), its id and its package row (GBK bytes).
struct JournalRow {
  std::size_t jobRow = 0;
  std::string id;
  std::string row;
};

// Everything a finished item's row depends on besides the item itself: a journal is gone on
// with only by a run whose key is the same, or the package would mix rows of two kinds.
struct JournalKey {
  std::vector<std::string> jobIds;  // the job list
  std::string pictureFolder;        // absolute, UTF-8: descriptions refer to their pictures by it
  std::string rowSettings;          // the layout and the options that shape a row (RowSettingsText)
};

struct JournalContents {
  JournalKey key;                     // as the run that wrote it had it
  std::vector<JournalRow> rows;       // in the order written, each job row at most once
  std::vector<std::string> pictures;  // names (without ".tbi") of the pictures its runs wrote
  int skippedLines = 0;               // torn or damaged lines that were left out
};

// "<package>.journal" for a package path (UTF-8).
std::string JournalPathFor(const std::string& packagePath);

// The journal's contents; nothing when the bytes are no journal (no header, job list or key).
std::optional<JournalContents> ParseJournal(std::string_view bytes);
// The same for a file; nothing when it is missing, unreadable or no journal.
std::optional<JournalContents> ReadJournal(const std::filesystem::path& file);

// Whether a run with `key` may go on with a journal's contents, and if not, why.
JournalDifference CompareJournal(const std::optional<JournalContents>& contents, const JournalKey& key);

// The escaped line forms of the records, for the writer and the reader's tests.
std::string JournalStart(const JournalKey& key);  // header, job list and key
std::string RowLine(const JournalRow& row);
std::string PictureLine(const std::string& name);

// Writes a run's journal. The file is held locked for the run, so that a second program on the
// same package is refused rather than mixed in. Every record is in the system's hands as soon as
// it is appended (a kill of the program loses nothing), and on the disk itself within a second
// (a power cut loses at most that second's items): a thread of the journal's forces it there.
class RunJournal {
 public:
  RunJournal() = default;
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Takes `file` for this run, making it when missing, and reads what an earlier run left in it.
  platform::LockOutcome Claim(const std::filesystem::path& file);
  // The system's text for a claim or a write that failed.
  const std::string& Reason() const { return reason_; }
  // The claimed file held something: an earlier run's journal (Earlier()), or bytes that are none.
  bool HadEarlier() const { return hadEarlier_; }
  const std::optional<JournalContents>& Earlier() const { return earlier_; }

  // Begins this run's journal in the claimed file: afresh (what was in it is gone), or after the
  // earlier run's records, which stay as they are. False (and no journal this run) when it
  // cannot be written.
  bool StartAfresh(const JournalKey& key);
  bool GoOn();
  // Lets the file go without starting a run: a file the claim made is deleted again.
  void Release();

  void Append(const JournalRow& row);
  // Before a picture's file is written: the name goes on record first, so that a later run
  // going on from here knows which files it may clear away.
  void AppendPicture(const std::string& name);
  // Forces what was appended onto the disk now (a pause may last long).
  void Sync();
  // Forces the file to the disk and closes it; the file stays.
  void Close();
  // Closes the file and deletes it.
  void Remove();
  // How often the file was forced onto the disk (for tests).
  int Syncs() const { return syncs_.load(); }

 private:
  void SyncLocked();  // under mutex_
  bool Begin(const std::string& start, bool truncate);
  void WriteLine(const std::string& line);
  void FlushLoop();
  void StopFlusher();

  std::mutex mutex_;
  std::condition_variable changed_;
  platform::LockedFile file_;
  bool writing_ = false;  // a run's journal is open for appending
  bool dirty_ = false;    // appended since the last sync
  bool ending_ = false;   // the flusher is to end
  std::thread flusher_;
  std::filesystem::path path_;
  bool created_ = false;  // the claim made the file
  bool hadEarlier_ = false;
  bool endsTorn_ = false;  // the claimed file's last line has no line end
  std::optional<JournalContents> earlier_;
  std::string reason_;
  std::chrono::steady_clock::time_point lastSync_{};
  std::atomic<int> syncs_{0};
};

}  // namespace pelgrane::engine
