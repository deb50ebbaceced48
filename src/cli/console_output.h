#pragma once
// What the command line prints: operation-log text on stdout (UTF-8, LF line ends) and a
// one-line progress bar on stderr when stderr is a terminal.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pelgrane::cli {

// GBK log text → UTF-8 with "\r\n" written as "\n".
std::string ConsoleText(std::string_view gbk);

// "[#####-----]  5/10" for `done` of `total`, `width` marks wide.
std::string ProgressBarText(int done, int total, int width = 30);

class ConsoleOutput {
 public:
  ConsoleOutput(std::FILE* out, std::FILE* err, bool progressBar);
  void WriteLog(std::string_view gbk);
  void ShowProgress(int done, int total);
  void EndProgress();
  void WriteError(std::string_view utf8);

 private:
  void ClearBarLocked();
  std::mutex mutex_;
  std::FILE* out_;
  std::FILE* err_;
  bool progressBar_;
  std::string bar_;  // the bar on screen now, empty when none
};

}  // namespace pelgrane::cli
