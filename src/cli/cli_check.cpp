#include "cli/cli_check.h"

#include "cli/cli_run.h"
#include "package/package_check.h"

namespace pelgrane::cli {

int RunPackageCheck(const std::string& packageFile, std::FILE* out, std::FILE* err) {
  const package::PackageCheckReport report = package::CheckPackage(packageFile);
  if (!report.readError.empty()) {
    std::fprintf(err, "pelgrane-cli: %s\n", report.readError.c_str());
    return kExitUsage;
  }
  for (const package::PackageFinding& finding : report.findings) {
    std::fprintf(out, "%s: %s\n", packageFile.c_str(), package::FindingText(finding).c_str());
  }
  const std::string layout = report.formatVersion == 4 ? "4.x" : "5.x";
  if (report.Clean()) {
    std::fprintf(out, "%s: clean (%s layout, %zu item rows, %zu pictures)\n", packageFile.c_str(), layout.c_str(),
                 report.itemRows, report.picturesFound);
    std::fflush(out);
    return kExitDone;
  }
  std::fprintf(out, "%s: %zu fault%s\n", packageFile.c_str(), report.findings.size(),
               report.findings.size() == 1 ? "" : "s");
  std::fflush(out);
  return kExitNothingWritten;
}

}  // namespace pelgrane::cli
