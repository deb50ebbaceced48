#include "cli/cli_check.h"

#include "cli/cli_run.h"
#include "package/package_check.h"
#include "platform/utf8_path.h"

namespace pelgrane::cli {

int RunPackageCheck(const std::string& packageFile, std::FILE* out, std::FILE* err) {
  const package::PackageCheckReport report = package::CheckPackage(platform::PathFromUtf8(packageFile));
  if (!report.readError.empty()) {
    std::fprintf(err, "pelgrane-cli: %s\n", report.readError.c_str());
    return kExitUsage;
  }
  for (const package::PackageFinding& finding : report.findings) {
    std::fprintf(out, "%s: %s\n", packageFile.c_str(), package::FindingText(finding).c_str());
  }
  std::fprintf(out, "%s: %s\n", packageFile.c_str(), package::CheckSummaryText(report).c_str());
  std::fflush(out);
  return report.Clean() ? kExitDone : kExitNothingWritten;
}

}  // namespace pelgrane::cli
