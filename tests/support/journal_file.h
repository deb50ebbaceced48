#pragma once
// Writes a run journal as an earlier run would have left it, for tests that start a run beside
// one.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_journal.h"

namespace pelgrane::testing {

inline void WriteJournalFile(const std::filesystem::path& file, const engine::JournalKey& key,
                             const std::vector<engine::JournalRow>& rows,
                             const std::vector<std::string>& pictures = {}) {
  std::string bytes = engine::JournalStart(key);
  for (const std::string& name : pictures) bytes += engine::PictureLine(name);
  for (const engine::JournalRow& row : rows) bytes += engine::RowLine(row);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace pelgrane::testing
