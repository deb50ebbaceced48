#pragma once
// The core's part of start-up, shared by the window and the command line: deployment
// settings, the options file, the credential step and the settings. The window shows
// its splash texts around these steps; the command line prints the problems.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/deployment_settings.h"
#include "app/notice.h"
#include "app/settings.h"

namespace pelgrane::app {

struct StartupResult {
  std::filesystem::path programFolder;
  std::filesystem::path optionsFile;
  // Read-only from here on; any thread may hold and read it.
  std::shared_ptr<const DeploymentSettings> deployment;
  SettingsState settings;             // loaded only when start-up goes on
  std::vector<std::string> problems;  // for stderr (UTF-8), never a secret
  // Set when start-up must end: "预定信息 加载失败，请重新启动--" titled "提示".
  std::optional<Notice> failure;
};

// Loads the deployment settings (writing the defaults when missing), creates the options
// file when missing, checks the credential list and, when it holds at least two pairs,
// loads the settings. The version check comes later, once the window is shown
// (CheckLatestVersion with deployment->latestVersion).
StartupResult StartCore(const std::filesystem::path& programFolder);

}  // namespace pelgrane::app
