#include "net/network_setup.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "net/network_thread.h"

namespace pelgrane::net {
namespace {

std::mutex gTrustMutex;
std::shared_ptr<const TrustStore> gSystemStore;   // built on first use
std::shared_ptr<const TrustStore> gTrustedStore;  // null = the system store alone

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

void InitializeNetwork() { NetworkThread::Instance(); }

bool SetExtraCaFile(const std::string& path) {
  InitializeNetwork();
  std::shared_ptr<const TrustStore> store;
  if (!path.empty()) {
    const std::string extra = ReadWholeFile(path);
    if (!extra.empty()) store = TrustStore::Build(extra);
  }
  std::lock_guard lock(gTrustMutex);
  gTrustedStore = std::move(store);
  return path.empty() || gTrustedStore != nullptr;
}

std::shared_ptr<const TrustStore> TrustedCaBundle() {
  InitializeNetwork();  // libcurl is asked where the system store lies
  std::lock_guard lock(gTrustMutex);
  if (gTrustedStore) return gTrustedStore;
  if (!gSystemStore) gSystemStore = TrustStore::Build(std::string());
  return gSystemStore;
}

}  // namespace pelgrane::net
