// Starting programs on Windows: CreateProcessW with no inherited handle at
// all (so a child never holds a lock, a socket or a pipe of the caller's),
// detached from the caller's console and in a process group of its own (so
// a Ctrl+C or Ctrl+Break to the caller's console does not reach it), with
// its arguments quoted the way the C runtime splits them back, and the
// caller's environment with the extra variables set. A time limit is kept
// by a thread of this layer, which ends the program when it passes: Windows
// has no supervisor like timeout(1) to hand it to, so the limit holds while
// the caller runs.
#include "platform/process.h"

#include <windows.h>

#include <cwctype>
#include <thread>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace tivra::platform {

namespace {

using windows::UniqueHandle;

// The code a program ended for its time limit exits with, as timeout(1)'s.
constexpr DWORD ended_for_time_limit = 124;

std::string start_error(const std::filesystem::path& program, DWORD code) {
  return "could not start " + program.string() + ": " + windows::error_text(code);
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted when it is empty or holds a space, a tab or a quote; backslashes
// doubled only where a quote follows them.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring command_line(const StartRequest& request) {
  std::wstring line;
  append_quoted(line, request.program.native());
  for (const auto& arg : request.args) {
    line += L' ';
    append_quoted(line, windows::to_wide(arg));
  }
  return line;
}

bool same_name(std::wstring_view entry, const std::wstring& name) {
  if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::towupper(entry[i]) != std::towupper(name[i])) return false;
  }
  return true;
}

// The caller's environment block with the extra variables set; names
// compare without regard to case, as Windows compares them.
std::wstring child_environment(const StartRequest& request) {
  std::vector<std::wstring> extra_names;
  for (const auto& [name, _] : request.extra_env) extra_names.push_back(windows::to_wide(name));
  std::wstring block;
  if (wchar_t* own = ::GetEnvironmentStringsW()) {
    for (const wchar_t* e = own; *e != L'\0'; e += std::wcslen(e) + 1) {
      const std::wstring_view entry = e;
      bool replaced = false;
      for (const auto& name : extra_names) replaced = replaced || same_name(entry, name);
      if (!replaced) block.append(entry).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(own);
  }
  for (const auto& [name, value] : request.extra_env) {
    block += windows::to_wide(name + "=" + value);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// Checked before the start, as on Linux, so the error names the program.
DWORD check_runnable(const std::filesystem::path& program) {
  const DWORD attributes = ::GetFileAttributesW(program.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

struct Started {
  UniqueHandle process;
  DWORD id = 0;
};

Result<Started> spawn(const StartRequest& request) {
  if (const DWORD code = check_runnable(request.program)) return error(start_error(request.program, code));
  std::wstring line = command_line(request);
  std::wstring env = child_environment(request);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
  if (!::CreateProcessW(request.program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, env.data(),
                        request.working_dir ? request.working_dir->c_str() : nullptr, &startup, &info)) {
    return error(start_error(request.program, ::GetLastError()));
  }
  ::CloseHandle(info.hThread);
  return Started{UniqueHandle(info.hProcess), info.dwProcessId};
}

// Waits for the program, ending it once its time limit (if any) passes.
DWORD wait_for_end(HANDLE process, const std::optional<std::chrono::seconds>& limit) {
  const DWORD wait_ms = limit ? static_cast<DWORD>(std::chrono::milliseconds(*limit).count()) : INFINITE;
  if (::WaitForSingleObject(process, wait_ms) == WAIT_TIMEOUT) {
    ::TerminateProcess(process, ended_for_time_limit);
    ::WaitForSingleObject(process, INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return code;
}

}  // namespace

Result<int> start_detached(const StartRequest& request) {
  auto started = spawn(request);
  if (!started) return error(started.error().message());
  const DWORD id = started->id;
  if (request.time_limit) {
    std::thread([process = std::move(started->process), limit = request.time_limit] {
      wait_for_end(process.get(), limit);
    }).detach();
  }
  return static_cast<int>(id);
}

Result<int> run_to_end(const StartRequest& request) {
  auto started = spawn(request);
  if (!started) return error(started.error().message());
  return static_cast<int>(wait_for_end(started->process.get(), request.time_limit));
}

int current_process_id() { return static_cast<int>(::GetCurrentProcessId()); }

}  // namespace tivra::platform
