#pragma once
// The one thread that runs every HTTP transfer of the process. It owns the curl multi handle
// and the shared cookie store: libcurl cannot share one cookie store between transfers that
// run on several threads at once, so all of them run here. Callers hand over a TransferSpec
// and wait on the returned TransferState with their own deadline. Connections are kept alive
// in the multi handle's pool (bounded per host and in total); a transfer that ends abnormally
// (cancelled, timed out, over a cap, failed mid-body, dropped at its deadline) closes its own.
#include <memory>
#include <string>
#include <vector>

#include "net/transfer.h"
#include "net/transfer_state.h"

namespace pelgrane::net {

class NetworkThread {
 public:
  // Starts the thread (and libcurl) on first use.
  static NetworkThread& Instance();

  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;
  ~NetworkThread();

  std::shared_ptr<TransferState> Submit(TransferSpec transfer);
  // Drops the transfer at once: it is removed from the multi handle and its connection closed.
  void Abandon(const std::shared_ptr<TransferState>& state);

  // Cookie store access; each call runs on the network thread and returns when it is done.
  // Lines in the Netscape cookie-file format.
  void ImportCookieLines(std::vector<std::string> lines);
  std::vector<std::string> ExportCookieLines();
  void ClearCookies();

  // Number of transfers currently on the multi handle (for tests and diagnostics).
  int ActiveTransfers();

 private:
  NetworkThread();
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelgrane::net
