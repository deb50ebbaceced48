/*
 * Checks a package and prints the findings, then the warnings of the listing rules, then a
 * summary. RunPackageCheckWithRules works out the folder, loads the rules and hands over to
 * RunPackageCheck, which also works without any. The findings alone decide between the two
 * statuses of a readable package.
 */
#include "cli/cli_check.h"

#include "cli/cli_run.h"
#include "package/package_check.h"
#include "platform/folders.h"
#include "platform/utf8_path.h"
#include "rules/package_rules_check.h"
#include "rules/run_rules.h"

namespace pelgrane::cli {

int RunPackageCheck(const std::string& packageFile, std::FILE* out, std::FILE* err,
                    const std::shared_ptr<const rules::RecordRules>& rules) {
  const std::filesystem::path path = platform::PathFromUtf8(packageFile);
  const package::PackageCheckReport report = package::CheckPackage(path);
  // Leaves before the rules check, which would need to read the same file.
  if (!report.readError.empty()) {
    std::fprintf(err, "pelgrane-cli: %s\n", report.readError.c_str());
    return kExitUsage;
  }
  for (const package::PackageFinding& finding : report.findings) {
    std::fprintf(out, "%s: %s\n", packageFile.c_str(), package::FindingText(finding).c_str());
  }
  std::size_t warnings = 0;
  if (rules) {
    for (const rules::RuleWarning& warning : rules::CheckPackageRules(path, *rules)) {
      std::fprintf(out, "%s: warning: %s\n", packageFile.c_str(), rules::RuleWarningText(warning).c_str());
      ++warnings;
    }
  }
  std::string summary = package::CheckSummaryText(report);
  // One warning adds ", 1 warning" and three add ", 3 warnings"; with none the summary stays as it
  // is.
  if (warnings != 0) summary += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  std::fprintf(out, "%s: %s\n", packageFile.c_str(), summary.c_str());
  std::fflush(out);
  return report.Clean() ? kExitDone : kExitNothingWritten;
}

int RunPackageCheckWithRules(const std::string& packageFile, const std::string& home, const std::string& rulesFile,
                             std::FILE* out, std::FILE* err) {
  const std::filesystem::path folder = home.empty() ? platform::ProgramFolder() : platform::PathFromUtf8(home);
  const rules::RunRulesLoad load = rules::LoadRunRules(folder, platform::PathFromUtf8(rulesFile));
  // Not fatal here, unlike in CliSession::Run, since package faults can be found without rules.
  // RunPackageCheck skips the warnings when load.rules is null.
  if (!load.error.empty())
    std::fprintf(err, "pelgrane-cli: %s; checked without the listing rules\n", load.error.c_str());
  return RunPackageCheck(packageFile, out, err, load.rules);
}

}  // namespace pelgrane::cli
