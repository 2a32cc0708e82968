/*
 * Builds WindowsProcess records from open process handles and ends tills through such a handle.
 * Listing and ending share read(), which accepts a process only if its user equals own_user() and
 * its image path can be read, so the record checked before an end is made just like the listed
 * one. windows_process_alive stands apart and compares no users.
 */
#include "recovery/src/platform/windows_processes.h"

#include <windows.h>

#include <sddl.h>
#include <tlhelp32.h>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace tivra::recovery {

namespace {

using platform::windows::UniqueHandle;

// The token user's SID of the process, as text; empty when it cannot be
// read (another user's process, whose token we may not open).
std::string user_of(HANDLE process) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  // The first call has no buffer and is expected to fail; it only reports the size needed.
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  // The SID points into buffer, which must outlive this call. The text is allocated by the system
  // and has to be released with LocalFree.
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  std::string out = platform::windows::from_wide(text);
  ::LocalFree(text);
  return out;
}

std::filesystem::path image_of(HANDLE process) {
  std::wstring path(32768, L'\0');
  // Goes in as the buffer's capacity and comes back as the path's length, without the terminator.
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return std::filesystem::path(path);
}

// Read once and kept for the whole run. Were it empty, no process would match, as read() refuses
// empty users first.
const std::string& own_user() {
  static const std::string user = user_of(::GetCurrentProcess());
  return user;
}

// What the process `pid` is now, read through `process`.
std::optional<WindowsProcess> read(std::uint32_t pid, HANDLE process) {
  WindowsProcess p;
  p.pid = pid;
  p.user = user_of(process);
  if (p.user.empty() || p.user != own_user()) return std::nullopt;
  p.executable = image_of(process);
  if (p.executable.empty()) return std::nullopt;
  p.name = p.executable.filename().string();
  return p;
}

}  // namespace

std::vector<WindowsProcess> list_windows_processes() {
  std::vector<WindowsProcess> out;
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return out;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  const DWORD self = ::GetCurrentProcessId();
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    // Id 0 is the system's idle process, which cannot be opened.
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    if (auto p = read(entry.th32ProcessID, process.get())) out.push_back(std::move(*p));
  }
  return out;
}

bool is_windows_till(const WindowsProcess& process) {
  std::string lower = process.name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "tivra-pos.exe" || lower == "tivra.exe";
}

bool end_windows_till(const WindowsProcess& listed) {
  UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, listed.pid));
  if (!process) return false;
  const auto now = read(listed.pid, process.get());
  // Guards against an id reused since the listing: if till 400 ended and another program now has
  // id 400, its image differs and it is left alone.
  if (!now || now->user != listed.user || now->executable != listed.executable || !is_windows_till(*now)) return false;
  // Termination is only started here and may finish after the return, so a caller that needs the
  // process gone has to poll.
  return ::TerminateProcess(process.get(), 1) != 0;
}

bool windows_process_alive(std::uint32_t pid) {
  UniqueHandle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's
  // An ended process can still be opened while someone holds a handle to it, so opening proves
  // nothing. Its handle is signaled at the end; a zero wait that times out means it still runs.
  return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace tivra::recovery
