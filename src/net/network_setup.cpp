#include "net/network_setup.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "net/network_thread.h"

namespace pelgrane::net {
namespace {

std::mutex gTrustMutex;
std::shared_ptr<const std::string> gTrustedBundle;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The bundle libcurl trusts by default (the distribution's CA file).
std::string SystemBundlePath() {
  std::string path;
  if (CURL* probe = curl_easy_init()) {
    char* builtIn = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn != nullptr) path = builtIn;
    curl_easy_cleanup(probe);
  }
  return path.empty() ? std::string("/etc/ssl/certs/ca-certificates.crt") : path;
}

}  // namespace

void InitializeNetwork() { NetworkThread::Instance(); }

bool SetExtraCaFile(const std::string& path) {
  InitializeNetwork();
  if (path.empty()) {
    std::lock_guard lock(gTrustMutex);
    gTrustedBundle.reset();
    return true;
  }
  const std::string extra = ReadWholeFile(path);
  const bool usable = extra.find("-----BEGIN CERTIFICATE-----") != std::string::npos;
  std::shared_ptr<const std::string> bundle;
  if (usable) {
    // libcurl takes one CA bundle; joining keeps the system's certificates trusted as well.
    std::string joined = ReadWholeFile(SystemBundlePath());
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
    joined += extra;
    bundle = std::make_shared<const std::string>(std::move(joined));
  }
  std::lock_guard lock(gTrustMutex);
  gTrustedBundle = std::move(bundle);
  return usable;
}

std::shared_ptr<const std::string> TrustedCaBundle() {
  std::lock_guard lock(gTrustMutex);
  return gTrustedBundle;
}

}  // namespace pelgrane::net
