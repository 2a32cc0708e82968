// Atomic files on Windows: the sibling is written and flushed, then moved
// over the final name with MoveFileExW(REPLACE_EXISTING | WRITE_THROUGH),
// which returns only once the new name is on the disk; so there is no
// folder to flush afterwards, as there is on Linux. Permission bits have no
// meaning here: a new file takes the access rules of its folder.
#include "platform/atomic_file.h"

#include <windows.h>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace tivra::platform {

namespace {

using windows::UniqueHandle;

Error os_error(const std::string& what, const std::filesystem::path& path, DWORD code) {
  return Error{what + " " + path.string() + ": " + windows::error_text(code)};
}

Result<void> write_all(HANDLE file, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr)) {
      return os_error("could not write", path, ::GetLastError());
    }
    content.remove_prefix(written);
  }
  return {};
}

}  // namespace

Result<void> sync_dir(const std::filesystem::path& dir) {
  const DWORD attributes = ::GetFileAttributesW(dir.empty() ? L"." : dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return os_error("could not open folder", dir, ::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return os_error("could not open folder", dir, ERROR_DIRECTORY);
  return {};
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                               const AtomicWriteOptions& options) {
  std::filesystem::path sibling = path;
  sibling += std::string(options.sibling_suffix);
  UniqueHandle file(
      ::CreateFileW(sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return os_error("could not create", sibling, ::GetLastError());
  Result<void> written = write_all(file.get(), content, sibling);
  if (written && options.sync && !::FlushFileBuffers(file.get()))
    written = os_error("could not flush", sibling, ::GetLastError());
  if (!::CloseHandle(file.release()) && written) written = os_error("could not close", sibling, ::GetLastError());
  const DWORD move_flags = MOVEFILE_REPLACE_EXISTING | (options.sync ? MOVEFILE_WRITE_THROUGH : 0);
  if (written && !::MoveFileExW(sibling.c_str(), path.c_str(), move_flags))
    written = os_error("could not rename", sibling, ::GetLastError());
  if (!written) ::DeleteFileW(sibling.c_str());
  return written;
}

Result<std::string> read_file(const std::filesystem::path& path, bool* missing) {
  if (missing) *missing = false;
  // Shared for deleting too, so a writer may move a new file over this name
  // while it is being read, as on Linux.
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD code = ::GetLastError();
    if (missing && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) *missing = true;
    return os_error("could not open", path, code);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr))
      return os_error("could not read", path, ::GetLastError());
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

}  // namespace tivra::platform
