#pragma once
// Hosts and addresses of every outside service and page, the extra CA file, the
// delivered version number and the credential list. Read once at start-up from
// deployment.ini (UTF-8) and credentials in the program folder; read-only afterwards,
// so any thread may read one shared instance without a lock.
#include <filesystem>
#include <string>
#include <vector>

#include "app/credentials.h"

namespace pelgrane::app {

struct DeploymentSettings {
  // [endpoints]; a host may carry a port ("127.0.0.1:8080"). An empty value makes every
  // request to it fail like any failed request.
  std::string taobaoItemHost;
  std::string tmallDetailHost;
  std::string stockDocumentHost;
  std::string mobileDetailHost;
  std::string topGatewayHost;
  std::string openToolsHost;
  std::string itemRelayHost;
  std::string itemAddressPrefix;
  std::string categoryLookupHost;
  std::string makerServiceHost;
  std::string loginPageAddress;
  std::string helpPageAddress;
  std::string startPageAddress;
  std::string failureHelpAddress;
  std::string uploadTutorialAddress;
  // [network]: extra trusted CA certificates (PEM) added to the system's.
  std::string caFile;
  // [update]: the delivered version number of the start-up version check.
  std::string latestVersion;
  // From the credentials file.
  std::vector<CredentialPair> credentialList;
  // [blocking]: how a verification or login demand is recognised ("|" between entries) and
  // how long the command line waits before it tries again. A key missing from an older file
  // takes its default; an empty value turns that check off.
  std::string loginAddresses;
  std::string verificationMarkers;
  std::string blockingStatuses;
  std::string retryWaitSeconds;
  std::string retryWaitMaxSeconds;
  std::string retryTries;
  // [pacing]: the least interval between requests to one host, and the slow-down after a block.
  std::string minimumIntervalSeconds;
  std::string slowdownStartSeconds;
  std::string cleanAnswersPerHalving;
  // [login]: the browser the login opens (empty: find one) and the cookies whose arrival
  // means the user has logged in ("," between names).
  std::string browserProgram;
  std::string loginCookieNames;
  // [maker]: the secret that keys the category archive's file-name parameter (with the date).
  std::string archiveSecret;
  // The folder the settings were read from (set by LoadDeploymentSettings).
  std::filesystem::path programFolder;
};

std::filesystem::path DeploymentFilePath(const std::filesystem::path& programFolder);

// The public defaults written on first start. Services whose addresses are not public
// (the item relay, the category services, the maker's pages) are left empty.
DeploymentSettings DefaultDeploymentSettings();

// deployment.ini text with the public defaults (UTF-8, LF).
std::string DefaultDeploymentContent();

struct DeploymentLoad {
  DeploymentSettings settings;
  std::vector<std::string> problems;  // for stderr, UTF-8; never a secret
  bool fileCreated = false;
};

// Writes deployment.ini with the public defaults when it is missing (creating the program
// folder), then reads it and the credentials file. A key missing from an existing file
// reads as empty.
DeploymentLoad LoadDeploymentSettings(const std::filesystem::path& programFolder);

}  // namespace pelgrane::app
