/*
 * Runs the start-up steps in order and gathers their results in one struct. An options file that
 * cannot be written is only noted as a problem; a failed credential check sets the failure and
 * leaves the settings unloaded.
 */
#include "app/startup.h"

#include "app/options_file.h"
#include "platform/utf8_path.h"

namespace pelgrane::app {

StartupResult StartCore(const std::filesystem::path& programFolder) {
  StartupResult result;
  result.programFolder = programFolder;
  result.optionsFile = OptionsFilePath(programFolder);

  DeploymentLoad load = LoadDeploymentSettings(programFolder);
  result.problems = std::move(load.problems);
  if (!EnsureOptionsFile(programFolder))
    result.problems.push_back("options file '" + platform::Utf8FromPath(result.optionsFile) + "' cannot be written");

  // Must run before the next statement, which moves load.settings away.
  result.failure = CheckCredentialList(load.settings.credentialList);
  result.deployment = std::make_shared<const DeploymentSettings>(std::move(load.settings));
  if (!result.failure) LoadSettings(result.optionsFile, result.settings);
  return result;
}

}  // namespace pelgrane::app
