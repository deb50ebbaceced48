#pragma once
// The run journal beside the package ("<package>.journal"): the run's job ids first, then one
// record per item as it succeeds (its rendered row), so that a run cut short by a crash, a
// kill or a power cut can go on where it was. One record a line, bytes escaped so that the
// rows' own line ends stay inside it, each with a checksum: a line torn by a kill mid-write,
// or damaged, is skipped and that item simply runs again.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::engine {

// One finished item: its row in the job list (0-based), its id and its package row (GBK bytes).
struct JournalRow {
  std::size_t jobRow = 0;
  std::string id;
  std::string row;
};

struct JournalContents {
  std::vector<std::string> jobIds;  // the job list as the run had it
  std::vector<JournalRow> rows;     // in the order written, each job row at most once
  int skippedLines = 0;             // torn or damaged lines that were left out
};

// "<package>.journal" for a package path (UTF-8).
std::string JournalPathFor(const std::string& packagePath);

// The journal's contents; nothing when the bytes are no journal (no header or no job list).
std::optional<JournalContents> ParseJournal(std::string_view bytes);
// The same for a file; nothing when it is missing, unreadable or no journal.
std::optional<JournalContents> ReadJournal(const std::filesystem::path& file);

// Whether a journal's job list is the one a run is about to start.
bool JournalMatches(const JournalContents& contents, const std::vector<std::string>& jobIds);

// The escaped line form of one record, for the writer and the reader's tests.
std::string JobListLine(const std::vector<std::string>& jobIds);
std::string RowLine(const JournalRow& row);

// Writes a run's journal. Appends come from any worker; the file is forced to the disk at
// most once a second while a run goes (a crash loses at most that second's items), and once
// more when it is closed.
class RunJournal {
 public:
  RunJournal() = default;
  ~RunJournal();
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Starts the file afresh with the job list and the rows restored from an earlier journal.
  // False (and no journal this run) when it cannot be written.
  bool Open(const std::filesystem::path& file, const std::vector<std::string>& jobIds,
            const std::vector<JournalRow>& restored);
  void Append(const JournalRow& row);
  // Forces the file to the disk and closes it; the file stays.
  void Close();
  // Closes the file and deletes it.
  void Remove();

 private:
  void WriteLine(const std::string& line);

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace pelgrane::engine
