#include "engine/run_journal.h"

#include <cstdint>
#include <set>
#include <system_error>

#include "app/whole_file.h"
#include "platform/file_sync.h"
#include "platform/utf8_path.h"

namespace pelgrane::engine {

namespace {

constexpr std::string_view kHeader = "PELGRANE-JOURNAL 1\n";
constexpr auto kSyncInterval = std::chrono::seconds(1);

// Backslash, tab, CR and LF become two-byte escapes: a record never holds a line end or a
// field separator of its own.
std::string Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  for (const char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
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
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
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

}  // namespace

std::string JournalPathFor(const std::string& packagePath) { return packagePath + ".journal"; }

std::string JobListLine(const std::vector<std::string>& jobIds) {
  std::string payload;
  for (std::size_t i = 0; i < jobIds.size(); ++i) {
    if (i != 0) payload += '\t';
    payload += Escape(jobIds[i]);
  }
  return Record('J', payload);
}

std::string RowLine(const JournalRow& row) {
  return Record('R', std::to_string(row.jobRow) + '\t' + Escape(row.id) + '\t' + Escape(row.row));
}

std::optional<JournalContents> ParseJournal(std::string_view bytes) {
  if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  bytes.remove_prefix(kHeader.size());
  JournalContents contents;
  bool haveJobList = false;
  std::set<std::size_t> seen;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {  // torn by a kill mid-write
      ++contents.skippedLines;
      break;
    }
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (!haveJobList) {
      const std::optional<std::string_view> payload = Payload(line, 'J');
      std::optional<std::vector<std::string>> ids;
      if (payload) ids = ParseJobList(*payload);
      if (!ids) return std::nullopt;  // without its job list nothing else can be placed
      contents.jobIds = std::move(*ids);
      haveJobList = true;
      continue;
    }
    const std::optional<std::string_view> payload = Payload(line, 'R');
    std::optional<JournalRow> row;
    if (payload) row = ParseRow(*payload);
    if (!row || row->jobRow >= contents.jobIds.size() || contents.jobIds[row->jobRow] != row->id ||
        !seen.insert(row->jobRow).second) {
      ++contents.skippedLines;
      continue;
    }
    contents.rows.push_back(std::move(*row));
  }
  if (!haveJobList) return std::nullopt;
  return contents;
}

std::optional<JournalContents> ReadJournal(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::optional<std::string> bytes = app::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return ParseJournal(*bytes);
}

bool JournalMatches(const JournalContents& contents, const std::vector<std::string>& jobIds) {
  return contents.jobIds == jobIds;
}

RunJournal::~RunJournal() { Close(); }

bool RunJournal::Open(const std::filesystem::path& file, const std::vector<std::string>& jobIds,
                      const std::vector<JournalRow>& restored) {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = platform::OpenFileForWriting(file);
  if (file_ == nullptr) return false;
  path_ = file;
  std::string start(kHeader);
  start += JobListLine(jobIds);
  for (const JournalRow& row : restored) start += RowLine(row);
  const bool written = std::fwrite(start.data(), 1, start.size(), file_) == start.size();
  if (!written || !platform::SyncFile(file_)) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
    return false;
  }
  lastSync_ = std::chrono::steady_clock::now();
  return true;
}

void RunJournal::Append(const JournalRow& row) { WriteLine(RowLine(row)); }

void RunJournal::WriteLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);  // in the system's hands: survives a crash or a kill of the program
  const auto now = std::chrono::steady_clock::now();
  if (now - lastSync_ >= kSyncInterval) {
    platform::SyncFile(file_);  // and at most once a second on the disk itself
    lastSync_ = now;
  }
}

void RunJournal::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  platform::SyncFile(file_);
  std::fclose(file_);
  file_ = nullptr;
}

void RunJournal::Remove() {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

}  // namespace pelgrane::engine
