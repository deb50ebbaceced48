#include "platform/launched_program.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows_error_text.h"

namespace pelgrane::platform {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument as the C runtime (and CommandLineToArgvW) of the program splits its command
// line: always quoted, so that spaces and empty arguments survive, with the backslashes before
// a quote doubled and the quote itself escaped.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

struct LaunchedProgram::State {
  PROCESS_INFORMATION process{};
  bool ended = false;
  std::string reason;
};

LaunchedProgram::LaunchedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>()) {
  std::wstring line;
  AppendQuoted(line, program.wstring());
  for (const std::string& argument : arguments) {
    line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  // No handle of this process goes along, not even its console's standard ones: the flag with
  // null handles leaves the program without standard streams.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nullptr;
  startup.hStdError = nullptr;
  // The program is named on its own too, so that the system never searches for the first word
  // of the command line.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &state_->process)) {
    state_->reason = WindowsErrorText(GetLastError());
    state_->process = PROCESS_INFORMATION{};
    return;
  }
  CloseHandle(state_->process.hThread);
  state_->process.hThread = nullptr;
}

LaunchedProgram::~LaunchedProgram() {
  if (Started() && Running()) {
    Terminate();
    WaitForEnd(std::chrono::seconds(5));
  }
  if (state_->process.hProcess != nullptr) CloseHandle(state_->process.hProcess);
}

bool LaunchedProgram::Started() const { return state_->process.hProcess != nullptr; }

const std::string& LaunchedProgram::Reason() const { return state_->reason; }

bool LaunchedProgram::Running() {
  if (!Started() || state_->ended) return false;
  if (WaitForSingleObject(state_->process.hProcess, 0) == WAIT_OBJECT_0) state_->ended = true;
  return !state_->ended;
}

bool LaunchedProgram::WaitForEnd(std::chrono::milliseconds limit) {
  if (!Started() || state_->ended) return true;
  // INFINITE is a DWORD too: a longer limit waits just short of it.
  const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INFINITE - 1);
  if (WaitForSingleObject(state_->process.hProcess, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0) {
    state_->ended = true;
  }
  return state_->ended;
}

void LaunchedProgram::Terminate() {
  if (!Started() || state_->ended) return;
  TerminateProcess(state_->process.hProcess, 1);
}

}  // namespace pelgrane::platform
