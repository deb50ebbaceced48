#include "engine/run_journal.h"

#include <cstdint>
#include <set>
#include <system_error>

#include "app/whole_file.h"
#include "engine/picture_leftovers.h"
#include "platform/utf8_path.h"

namespace pelgrane::engine {

namespace {

// Version 2 added the key (picture folder and row settings) and the picture records; a journal
// of version 1 cannot say what its rows depend on, so it is never gone on with.
constexpr std::string_view kHeader = "PELGRANE-JOURNAL 2\n";
constexpr auto kSyncInterval = std::chrono::seconds(1);

// Backslash, tab, CR and LF become two-byte escapes: a record never holds a line end or a
// field separator of its own.
std::string Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  for (const char c : bytes) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::vector<std::string_view> SplitTabs(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', from);
    parts.push_back(text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return parts;
    from = tab + 1;
  }
}

std::uint32_t Checksum(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string Hex8(std::uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return text;
}

// "<kind> <checksum of payload> <payload>" with its line end.
std::string Record(char kind, const std::string& payload) {
  return std::string(1, kind) + ' ' + Hex8(Checksum(payload)) + ' ' + payload + '\n';
}

// The payload of a whole, undamaged record line of `kind`.
std::optional<std::string_view> Payload(std::string_view line, char kind) {
  if (line.size() < 11 || line[0] != kind || line[1] != ' ' || line[10] != ' ') return std::nullopt;
  const std::string_view payload = line.substr(11);
  if (line.substr(2, 8) != Hex8(Checksum(payload))) return std::nullopt;
  return payload;
}

std::optional<std::vector<std::string>> ParseJobList(std::string_view payload) {
  std::vector<std::string> ids;
  if (payload.empty()) return ids;
  for (const std::string_view part : SplitTabs(payload)) {
    std::optional<std::string> id = Unescape(part);
    if (!id) return std::nullopt;
    ids.push_back(std::move(*id));
  }
  return ids;
}

std::optional<JournalRow> ParseRow(std::string_view payload) {
  const std::vector<std::string_view> parts = SplitTabs(payload);
  if (parts.size() != 3 || parts[0].empty() || parts[0].size() > 9) return std::nullopt;
  JournalRow row;
  for (const char c : parts[0]) {
    if (c < '0' || c > '9') return std::nullopt;
    row.jobRow = row.jobRow * 10 + static_cast<std::size_t>(c - '0');
  }
  std::optional<std::string> id = Unescape(parts[1]);
  std::optional<std::string> bytes = Unescape(parts[2]);
  if (!id || !bytes) return std::nullopt;
  row.id = std::move(*id);
  row.row = std::move(*bytes);
  return row;
}

// "<picture folder>\t<row settings>", both escaped.
std::optional<std::pair<std::string, std::string>> ParseKey(std::string_view payload) {
  const std::vector<std::string_view> parts = SplitTabs(payload);
  if (parts.size() != 2) return std::nullopt;
  std::optional<std::string> folder = Unescape(parts[0]);
  std::optional<std::string> settings = Unescape(parts[1]);
  if (!folder || !settings) return std::nullopt;
  return std::make_pair(std::move(*folder), std::move(*settings));
}

}  // namespace

std::string JournalPathFor(const std::string& packagePath) { return packagePath + ".journal"; }

std::string JournalStart(const JournalKey& key) {
  std::string payload;
  for (std::size_t i = 0; i < key.jobIds.size(); ++i) {
    if (i != 0) payload += '\t';
    payload += Escape(key.jobIds[i]);
  }
  return std::string(kHeader) + Record('J', payload) +
         Record('K', Escape(key.pictureFolder) + '\t' + Escape(key.rowSettings));
}

std::string RowLine(const JournalRow& row) {
  return Record('R', std::to_string(row.jobRow) + '\t' + Escape(row.id) + '\t' + Escape(row.row));
}

std::string PictureLine(const std::string& name) { return Record('P', Escape(name)); }

std::optional<JournalContents> ParseJournal(std::string_view bytes) {
  if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  bytes.remove_prefix(kHeader.size());
  JournalContents contents;
  int heading = 0;  // the job list and the key come first, whole, or nothing can be placed
  std::set<std::size_t> seen;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {  // torn by a kill mid-write
      ++contents.skippedLines;
      break;
    }
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (heading == 0) {
      const std::optional<std::string_view> payload = Payload(line, 'J');
      std::optional<std::vector<std::string>> ids;
      if (payload) ids = ParseJobList(*payload);
      if (!ids) return std::nullopt;
      contents.key.jobIds = std::move(*ids);
      ++heading;
      continue;
    }
    if (heading == 1) {
      const std::optional<std::string_view> payload = Payload(line, 'K');
      std::optional<std::pair<std::string, std::string>> key;
      if (payload) key = ParseKey(*payload);
      if (!key) return std::nullopt;
      contents.key.pictureFolder = std::move(key->first);
      contents.key.rowSettings = std::move(key->second);
      ++heading;
      continue;
    }
    if (const std::optional<std::string_view> payload = Payload(line, 'P')) {
      std::optional<std::string> name = Unescape(*payload);
      if (name && IsTbiPictureName(*name)) {  // a record names a file a later run may delete
        contents.pictures.push_back(std::move(*name));
      } else {
        ++contents.skippedLines;
      }
      continue;
    }
    const std::optional<std::string_view> payload = Payload(line, 'R');
    std::optional<JournalRow> row;
    if (payload) row = ParseRow(*payload);
    const std::vector<std::string>& ids = contents.key.jobIds;
    if (!row || row->jobRow >= ids.size() || ids[row->jobRow] != row->id || !seen.insert(row->jobRow).second) {
      ++contents.skippedLines;
      continue;
    }
    contents.rows.push_back(std::move(*row));
  }
  if (heading < 2) return std::nullopt;
  return contents;
}

std::optional<JournalContents> ReadJournal(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::optional<std::string> bytes = app::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return ParseJournal(*bytes);
}

JournalDifference CompareJournal(const std::optional<JournalContents>& contents, const JournalKey& key) {
  if (!contents) return JournalDifference::Damaged;
  if (contents->key.jobIds != key.jobIds) return JournalDifference::JobList;
  if (contents->key.rowSettings != key.rowSettings) return JournalDifference::RowSettings;
  if (contents->key.pictureFolder != key.pictureFolder) return JournalDifference::PictureFolder;
  return JournalDifference::None;
}

RunJournal::~RunJournal() { Close(); }

platform::LockOutcome RunJournal::Claim(const std::filesystem::path& file) {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  reason_.clear();
  hadEarlier_ = false;
  endsTorn_ = false;
  earlier_.reset();
  std::error_code error;
  const bool existed = std::filesystem::exists(file, error);
  const platform::LockOutcome outcome = file_.Open(file);
  if (outcome != platform::LockOutcome::Locked) {
    reason_ = file_.Reason();
    return outcome;
  }
  path_ = file;
  created_ = !existed;
  const std::optional<std::string> bytes = file_.ReadAll();
  // An empty file is no earlier run's journal: one that never got its first line.
  hadEarlier_ = !bytes || !bytes->empty();
  endsTorn_ = bytes && !bytes->empty() && bytes->back() != '\n';
  if (bytes) earlier_ = ParseJournal(*bytes);
  return outcome;
}

bool RunJournal::StartAfresh(const JournalKey& key) { return Begin(JournalStart(key), true); }

bool RunJournal::GoOn() {
  // A kill mid-write may have left a torn last line: a line end of its own keeps the next
  // record from being read as part of it.
  return Begin(endsTorn_ ? "\n" : "", false);
}

bool RunJournal::Begin(const std::string& start, bool truncate) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.IsOpen()) return false;
    const bool written = (!truncate || file_.Truncate()) && file_.Append(start) && file_.Sync();
    if (!written) {
      reason_ = file_.Reason();
      file_.Close();
      return false;
    }
    writing_ = true;
    dirty_ = false;
    ending_ = false;
    lastSync_ = std::chrono::steady_clock::now();
  }
  flusher_ = std::thread(&RunJournal::FlushLoop, this);
  return true;
}

void RunJournal::Release() {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (created_ && !path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  path_.clear();
  created_ = false;
}

void RunJournal::Append(const JournalRow& row) { WriteLine(RowLine(row)); }

void RunJournal::AppendPicture(const std::string& name) { WriteLine(PictureLine(name)); }

void RunJournal::WriteLine(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writing_) return;
    file_.Append(line);  // in the system's hands: survives a crash or a kill of the program
    dirty_ = true;
  }
  changed_.notify_all();
}

void RunJournal::Sync() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (writing_ && dirty_) SyncLocked();
}

void RunJournal::SyncLocked() {
  if (file_.Sync()) ++syncs_;
  dirty_ = false;
  lastSync_ = std::chrono::steady_clock::now();
}

// Forces the appended records onto the disk at most a second after they came, however long
// the run then goes without another (a pause, a block, the last items).
void RunJournal::FlushLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ending_) {
    if (!dirty_) {
      changed_.wait(lock);
      continue;
    }
    const auto due = lastSync_ + kSyncInterval;
    if (std::chrono::steady_clock::now() < due) {
      changed_.wait_until(lock, due);
      continue;
    }
    SyncLocked();
  }
}

void RunJournal::StopFlusher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (flusher_.joinable()) flusher_.join();
}

void RunJournal::Close() {
  StopFlusher();
  std::lock_guard<std::mutex> lock(mutex_);
  if (writing_ && dirty_) SyncLocked();
  writing_ = false;
  dirty_ = false;
  file_.Close();
}

void RunJournal::Remove() {
  StopFlusher();
  {
    // Emptied first through the held file: should its name stay behind (Windows keeps a file
    // that another program is reading), an empty journal is no earlier run's.
    std::lock_guard<std::mutex> lock(mutex_);
    if (writing_ && file_.Truncate()) dirty_ = true;
  }
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty()) return;
  // A reader holding it open on Windows lets go soon: a few tries before the name is left.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code error;
    if (std::filesystem::remove(path_, error) || !std::filesystem::exists(path_, error)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  path_.clear();
  created_ = false;
}

}  // namespace pelgrane::engine
