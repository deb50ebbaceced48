/*
 * Starts a program with CreateProcessW, reads its standard output through an anonymous pipe and
 * collects its exit code. The constructor passes inheritable handles to the child and then closes
 * the parent's copies. ReadLine cuts lines from a buffer filled in chunks, and a null process
 * handle marks a failed start.
 */
#include "support/child_process.h"

#include <windows.h>

namespace pelgrane::testing {
namespace {

// The first call measures and the second converts. Empty text returns early, because the function
// treats a length of zero as an error.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument as the C runtime of the child splits its command line: quoted, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two stand for the backslash and one escapes the
    // quote. Before other characters backslashes are written as they are.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The TRUE in the attributes lets the child inherit the handle. A failed open gives
// INVALID_HANDLE_VALUE, which the constructor tests for before closing.
HANDLE OpenInheritable(const std::wstring& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct ChildProcess::State {
  PROCESS_INFORMATION process{};
  HANDLE output = nullptr;
  std::string buffered;
  bool ended = false;
  bool waited = false;
  int code = -1;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& errorFile, const std::filesystem::path& outputFile)
    : state_(std::make_unique<State>()) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outWrite = nullptr;
  if (!CreatePipe(&state_->output, &outWrite, &inherit, 0)) return;
  // The pipe was created with both ends inheritable; the read end must stay with the parent alone.
  SetHandleInformation(state_->output, HANDLE_FLAG_INHERIT, 0);
  HANDLE error = errorFile.empty() ? OpenInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING)
                                   : OpenInheritable(errorFile.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  // A child that reads its standard input meets the end at once instead of waiting.
  HANDLE input = OpenInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  std::wstring line;
  AppendQuoted(line, program.wstring());
  for (const std::string& argument : arguments) {
    line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  HANDLE outFile =
      outputFile.empty() ? INVALID_HANDLE_VALUE : OpenInheritable(outputFile.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdOutput = outputFile.empty() ? outWrite : outFile;
  startup.hStdError = error;
  // The command line must be a writable buffer, as CreateProcessW may change it. The TRUE turns on
  // handle inheritance, which the redirected streams need.
  if (!CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &state_->process)) {
    state_->process = PROCESS_INFORMATION{};
  }
  // While the parent held this write end, ReadFile would never report the end of the output.
  CloseHandle(outWrite);
  if (outFile != INVALID_HANDLE_VALUE) CloseHandle(outFile);
  if (error != INVALID_HANDLE_VALUE) CloseHandle(error);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
}

ChildProcess::~ChildProcess() {
  if (started() && !state_->waited) {
    Terminate();
    Wait();
  }
  if (state_->process.hThread != nullptr) CloseHandle(state_->process.hThread);
  if (state_->process.hProcess != nullptr) CloseHandle(state_->process.hProcess);
  if (state_->output != nullptr) CloseHandle(state_->output);
}

bool ChildProcess::started() const { return state_->process.hProcess != nullptr; }

bool ChildProcess::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    const std::size_t lf = state_->buffered.find('\n');
    if (lf != std::string::npos) {
      line = state_->buffered.substr(0, lf);
      state_->buffered.erase(0, lf + 1);
      // Output in text mode ends its lines with CR LF, so "ab\r\n" gives "ab".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    char chunk[4096];
    DWORD got = 0;
    // ReadFile fails once the last write end is closed. What is left in the buffer is then handed
    // out as a final line, and the call after that returns false.
    if (state_->ended || !ReadFile(state_->output, chunk, sizeof chunk, &got, nullptr) || got == 0) {
      state_->ended = true;
      line.swap(state_->buffered);
      return !line.empty();
    }
    state_->buffered.append(chunk, got);
  }
}

void ChildProcess::Terminate() {
  if (started() && !state_->waited) TerminateProcess(state_->process.hProcess, kTerminatedCode);
}

int ChildProcess::Wait() {
  if (!started()) return -1;
  if (!state_->waited) {
    WaitForSingleObject(state_->process.hProcess, INFINITE);
    DWORD code = 0;
    // A forced end gives kTerminatedCode, 255, here, where the POSIX version gives -1.
    if (GetExitCodeProcess(state_->process.hProcess, &code)) state_->code = static_cast<int>(code);
    state_->waited = true;
  }
  return state_->code;
}

long ChildProcess::Id() const { return static_cast<long>(state_->process.dwProcessId); }

}  // namespace pelgrane::testing
