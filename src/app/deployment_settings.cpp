/*
 * Ties the entries of deployment.ini to DeploymentSettings through one table, kFields, which gives
 * the section, key and member of each setting. DefaultDeploymentContent walks it to write the
 * first file and LoadDeploymentSettings walks it to read one, so both agree on names. Loading has
 * a fixed order: create the file if it is missing, read it, use the defaults if that fails, then
 * add the program folder and the credentials. A failed write or read adds a problem and the load
 * goes on, so the caller still gets settings.
 */
#include "app/deployment_settings.h"

#include <string_view>
#include <utility>

#include "app/ini_document.h"
#include "app/whole_file.h"
#include "platform/utf8_path.h"

namespace pelgrane::app {

namespace {

// One ini entry and the string member it fills. Values stay text here, so numbers such as
// retryTries are not checked during the load.
struct Field {
  std::string_view section;
  std::string_view key;
  std::string DeploymentSettings::*member;
};

// Rows of one section must stay together: the writer starts a new header whenever the section
// changes, and IniDocument reads only the first section of a name, so a stray row would be written
// but not found again. A new setting needs a row here, or it is neither written nor read.
constexpr Field kFields[] = {
    {"endpoints", "taobaoItemHost", &DeploymentSettings::taobaoItemHost},
    {"endpoints", "tmallDetailHost", &DeploymentSettings::tmallDetailHost},
    {"endpoints", "stockDocumentHost", &DeploymentSettings::stockDocumentHost},
    {"endpoints", "mobileDetailHost", &DeploymentSettings::mobileDetailHost},
    {"endpoints", "topGatewayHost", &DeploymentSettings::topGatewayHost},
    {"endpoints", "openToolsHost", &DeploymentSettings::openToolsHost},
    {"endpoints", "itemRelayHost", &DeploymentSettings::itemRelayHost},
    {"endpoints", "itemAddressPrefix", &DeploymentSettings::itemAddressPrefix},
    {"endpoints", "categoryLookupHost", &DeploymentSettings::categoryLookupHost},
    {"endpoints", "makerServiceHost", &DeploymentSettings::makerServiceHost},
    {"endpoints", "loginPageAddress", &DeploymentSettings::loginPageAddress},
    {"endpoints", "helpPageAddress", &DeploymentSettings::helpPageAddress},
    {"endpoints", "startPageAddress", &DeploymentSettings::startPageAddress},
    {"endpoints", "failureHelpAddress", &DeploymentSettings::failureHelpAddress},
    {"endpoints", "uploadTutorialAddress", &DeploymentSettings::uploadTutorialAddress},
    {"network", "caFile", &DeploymentSettings::caFile},
    {"update", "latestVersion", &DeploymentSettings::latestVersion},
    {"blocking", "loginAddresses", &DeploymentSettings::loginAddresses},
    {"blocking", "verificationMarkers", &DeploymentSettings::verificationMarkers},
    {"blocking", "blockingStatuses", &DeploymentSettings::blockingStatuses},
    {"blocking", "retryWaitSeconds", &DeploymentSettings::retryWaitSeconds},
    {"blocking", "retryWaitMaxSeconds", &DeploymentSettings::retryWaitMaxSeconds},
    {"blocking", "retryTries", &DeploymentSettings::retryTries},
    {"pacing", "minimumIntervalSeconds", &DeploymentSettings::minimumIntervalSeconds},
    {"pacing", "slowdownStartSeconds", &DeploymentSettings::slowdownStartSeconds},
    {"pacing", "cleanAnswersPerHalving", &DeploymentSettings::cleanAnswersPerHalving},
    {"maker", "archiveSecret", &DeploymentSettings::archiveSecret},
    {"login", "browserProgram", &DeploymentSettings::browserProgram},
    {"login", "loginCookieNames", &DeploymentSettings::loginCookieNames},
};

// Sections added after files were already out there: a key missing from such a file takes its
// default, so that an older file still gets the protection.
bool DefaultsWhenMissing(std::string_view section) {
  // Other sections read a missing key as empty, so deleting a host's line has the same effect as
  // leaving its value empty.
  return section == "blocking" || section == "pacing" || section == "login";
}

// Lines written above a key in the default file.
constexpr std::pair<std::string_view, std::string_view> kKeyComments[] = {
    {"latestVersion",
     "; The newest released version, written like the program's own: \"V3.59\", \"3.59\" or \"359\".\n"
     "; One leading V is dropped and the dots are removed before the numbers are compared, so keep\n"
     "; the digits of every part (\"3.60\", not \"3.6\", which reads as 36). Empty: no check.\n"},
    {"loginAddresses",
     "; A request redirected to an address holding one of these (\"|\" between them) met the login\n"
     "; page; one whose page holds a verification marker met a slide verification; a status listed\n"
     "; in blockingStatuses means the same. The run then pauses instead of failing the item.\n"},
    {"retryWaitSeconds",
     "; Command line only: the first wait after a block, doubled after each block up to\n"
     "; retryWaitMaxSeconds; after retryTries waits without progress it stops and writes what is done.\n"},
    {"browserProgram",
     "; Logging in opens this Chromium-family browser (Edge, Chrome, Chromium) with a profile of its\n"
     "; own; empty: the one found on this system. The program is started directly, never through a\n"
     "; shell. The login counts once a cookie named in loginCookieNames (\",\" between) is set.\n"},
    {"minimumIntervalSeconds",
     "; Least time between two requests to the same host (0: off). After a block the host's interval\n"
     "; starts at slowdownStartSeconds and halves after every cleanAnswersPerHalving clean answers.\n"},
};

}  // namespace

std::filesystem::path DeploymentFilePath(const std::filesystem::path& programFolder) {
  return programFolder / "deployment.ini";
}

DeploymentSettings DefaultDeploymentSettings() {
  // Members not set below stay empty; the default file still lists them, as "key=" with nothing
  // after it.
  DeploymentSettings settings;
  settings.taobaoItemHost = "item.taobao.com";
  settings.tmallDetailHost = "detail.tmall.com";
  settings.stockDocumentHost = "detailskip.taobao.com";
  settings.mobileDetailHost = "hws.m.taobao.com";
  settings.topGatewayHost = "gw.api.taobao.com";
  settings.openToolsHost = "open.taobao.com";
  settings.loginPageAddress = "https://login.taobao.com/member/login.jhtml";
  settings.loginAddresses = "login.taobao.com|login.tmall.com|passport.taobao.com";
  settings.verificationMarkers = "_____tmd_____/punish|x5secdata|nocaptcha-punish";
  settings.blockingStatuses = "429|403";
  settings.retryWaitSeconds = "30";
  settings.retryWaitMaxSeconds = "600";
  settings.retryTries = "5";
  settings.minimumIntervalSeconds = "0";
  settings.slowdownStartSeconds = "3";
  settings.cleanAnswersPerHalving = "10";
  settings.loginCookieNames = "unb,_nk_";
  return settings;
}

std::string DefaultDeploymentContent() {
  const DeploymentSettings defaults = DefaultDeploymentSettings();
  std::string text =
      "; Pelgrane deployment settings (UTF-8). Hosts may carry a port, e.g. 127.0.0.1:8080.\n"
      "; An empty value disables that service. Read once at start-up.\n";
  // Empty matches no row's section, so the first field opens a header too.
  std::string_view section;
  for (const Field& field : kFields) {
    if (field.section != section) {
      section = field.section;
      text += "\n[" + std::string(section) + "]\n";
    }
    // Matches by key alone, so a key name used in two sections would get its comment in both.
    for (const auto& [key, comment] : kKeyComments)
      if (key == field.key) text += comment;
    // The .* operator binds looser than the dot but tighter than +, so this reads the member of
    // defaults that field.member points to.
    text += std::string(field.key) + "=" + defaults.*field.member + "\n";
  }
  return text;
}

DeploymentLoad LoadDeploymentSettings(const std::filesystem::path& programFolder) {
  DeploymentLoad load;
  const std::filesystem::path file = DeploymentFilePath(programFolder);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    std::filesystem::create_directories(programFolder, error);
    // The load goes on after a failed write; if the read below fails too, both problems are
    // reported and the defaults apply.
    load.fileCreated = WriteWholeFile(file, DefaultDeploymentContent());
    if (!load.fileCreated)
      load.problems.push_back("deployment settings '" + platform::Utf8FromPath(file) + "' cannot be written");
  }
  // Read back even when just created, so a first start and later ones take the same path.
  const auto bytes = ReadWholeFile(file);
  if (bytes) {
    // Editors may save UTF-8 with a byte-order mark; it must not hide the first section.
    std::string_view content(*bytes);
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    const IniDocument document = IniDocument::Parse(content);
    const DeploymentSettings defaults = DefaultDeploymentSettings();
    for (const Field& field : kFields) {
      const std::string fallback = DefaultsWhenMissing(field.section) ? defaults.*field.member : std::string();
      // The fallback acts only on a missing key: without a slowdownStartSeconds line the value is
      // "3", while "slowdownStartSeconds=" stays empty and overrides the default.
      load.settings.*field.member = document.Get(field.section, field.key).value_or(fallback);
    }
  } else {
    // Nothing readable: run with the public defaults rather than with no hosts at all.
    load.problems.push_back("deployment settings '" + platform::Utf8FromPath(file) +
                            "' cannot be read; using the defaults");
    // Replaces the whole struct, so the program folder and the credentials must be set after this
    // point.
    load.settings = DefaultDeploymentSettings();
  }

  load.settings.programFolder = programFolder;
  CredentialLoad credentials = LoadCredentials(CredentialsFilePath(programFolder));
  // The list may be empty here; CheckCredentialList, not this function, decides whether there are
  // enough pairs.
  load.settings.credentialList = std::move(credentials.pairs);
  // Credential problems follow the deployment ones and do not discard the settings read above.
  for (auto& problem : credentials.problems) load.problems.push_back(std::move(problem));
  return load;
}

}  // namespace pelgrane::app
