#include "net/network_setup.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "net/network_thread.h"
#include "platform/utf8_path.h"

namespace pelgrane::net {
namespace {

struct TrustChoice {
  std::mutex mutex;
  std::shared_ptr<const TrustStore> system;   // built on first use
  std::shared_ptr<const TrustStore> trusted;  // null = the system store alone
};

// Never destroyed: a store must not be freed after OpenSSL's own clean-up at exit.
TrustChoice& Trust() {
  static auto* choice = new TrustChoice;
  return *choice;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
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
  TrustChoice& trust = Trust();
  std::lock_guard lock(trust.mutex);
  trust.trusted = std::move(store);
  return path.empty() || trust.trusted != nullptr;
}

std::shared_ptr<const TrustStore> TrustedCaBundle() {
  InitializeNetwork();  // libcurl is asked where the system store lies
  TrustChoice& trust = Trust();
  std::lock_guard lock(trust.mutex);
  if (trust.trusted) return trust.trusted;
  if (!trust.system) trust.system = TrustStore::Build(std::string());
  return trust.system;
}

}  // namespace pelgrane::net
