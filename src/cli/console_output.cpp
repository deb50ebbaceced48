/*
 * Prints GBK log text on one stream and a one-line progress bar on another, keeping the two apart
 * when both show on one terminal. WriteLog, ShowProgress and WriteError take the mutex, blank the
 * bar, print, then draw bar_ again. EndProgress empties bar_, and from then on nothing is redrawn
 * until ShowProgress sets it anew.
 */
#include "cli/console_output.h"

#include "text/charset.h"

namespace pelgrane::cli {

std::string ConsoleText(std::string_view gbk) {
  std::string utf8 = text::GbkToUtf8(gbk);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out.push_back(utf8[i]);
  }
  return out;
}

std::string ProgressBarText(int done, int total, int width) {
  if (total < 1) total = 1;
  if (done < 0) done = 0;
  if (done > total) done = total;
  // Rounds down, so the bar is full only at the end: 5 of 10 at width 30 gives 15 marks, 299 of
  // 300 gives 29. The clamps above rule out division by zero and a negative string length.
  const int filled = done * width / total;
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "] " + std::to_string(done) + "/" +
         std::to_string(total);
}

ConsoleOutput::ConsoleOutput(std::FILE* out, std::FILE* err, bool progressBar)
    : out_(out), err_(err), progressBar_(progressBar) {}

// The caller holds mutex_. bar_ itself is kept, because the writers need it for redrawing.
void ConsoleOutput::ClearBarLocked() {
  if (bar_.empty()) return;
  std::fprintf(err_, "\r%s\r", std::string(bar_.size(), ' ').c_str());
  std::fflush(err_);
}

void ConsoleOutput::WriteLog(std::string_view gbk) {
  std::lock_guard lock(mutex_);
  ClearBarLocked();
  const std::string text = ConsoleText(gbk);
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
  if (!bar_.empty()) {
    std::fprintf(err_, "%s", bar_.c_str());
    std::fflush(err_);
  }
}

void ConsoleOutput::ShowProgress(int done, int total) {
  if (!progressBar_) return;
  std::lock_guard lock(mutex_);
  ClearBarLocked();
  bar_ = ProgressBarText(done, total);
  std::fprintf(err_, "%s", bar_.c_str());
  std::fflush(err_);
}

void ConsoleOutput::EndProgress() {
  std::lock_guard lock(mutex_);
  ClearBarLocked();
  bar_.clear();
}

void ConsoleOutput::WriteError(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  ClearBarLocked();
  std::fwrite(utf8.data(), 1, utf8.size(), err_);
  if (utf8.empty() || utf8.back() != '\n') std::fputc('\n', err_);
  std::fflush(err_);
  if (!bar_.empty()) std::fprintf(err_, "%s", bar_.c_str());
}

}  // namespace pelgrane::cli
