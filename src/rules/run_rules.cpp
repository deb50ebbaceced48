/*
 * Picks the rules file, loads it and wraps the result in a shared, read-only RecordRules, passing
 * a load error on unchanged.
 */
#include "rules/run_rules.h"

#include <system_error>

#include "platform/utf8_path.h"
#include "rules/rules_file.h"

namespace pelgrane::rules {

RunRulesLoad LoadRunRules(const std::filesystem::path& programFolder, const std::filesystem::path& givenFile) {
  RunRulesLoad load;
  const std::filesystem::path file = givenFile.empty() ? RulesFilePath(programFolder) : givenFile;
  std::error_code error;
  // Only a given file is tested here; LoadRulesFile accepts the absence of the default one.
  if (!givenFile.empty() && !std::filesystem::is_regular_file(file, error)) {
    load.error = "找不到修改规则文件 " + platform::Utf8FromPath(file);
    return load;
  }
  RulesLoad loaded = LoadRulesFile(file);
  if (!loaded.error.empty()) {
    load.error = std::move(loaded.error);
    return load;
  }
  // Callers must expect null together with an empty error.
  if (!loaded.rules.Empty()) load.rules = std::make_shared<const RecordRules>(std::move(loaded.rules));
  return load;
}

}  // namespace pelgrane::rules
