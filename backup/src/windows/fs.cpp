// The backup library's file calls on Windows. Files are opened with
// CreateFileW, shared for reading, writing and deleting as POSIX files are
// (so a file another call holds open can still be renamed over or removed),
// never inherited by a started program, and handed to the C runtime's
// descriptors, which the library's callers count in; every system error
// becomes the errno the C runtime gives it, so the library's rules for
// errors (a sharing violation is retried as an EACCES) are the same on both
// systems. A rename is MoveFileExW with REPLACE_EXISTING and WRITE_THROUGH,
// which returns once the new name is on the disk, so no folder needs a
// flush of its own.
#include "backup/src/fs.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

#include "backup/src/fs_faults.h"
#include "platform/windows/wide_text.h"

namespace tivra::backup::fs {
namespace {

int errno_of(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

int last_error() {
  const int e = errno_of(::GetLastError());
  return e != 0 ? e : EIO;
}

int crt_error() { return errno != 0 ? errno : EIO; }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int open_into(platform::UniqueFd& fd, const std::filesystem::path& path, DWORD access, DWORD disposition,
              int crt_flags) {
  SECURITY_ATTRIBUTES not_inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  const HANDLE file = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &not_inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), crt_flags | _O_BINARY | _O_NOINHERIT);
  if (opened < 0) {
    ::CloseHandle(file);
    return EMFILE;
  }
  fd.reset(opened);
  return 0;
}

EntryKind kind_of_attributes(DWORD attributes) {
  // A reparse point is a link or a junction: never followed, as lstat's
  // links are not.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::dir;
  if (attributes & (FILE_ATTRIBUTE_DEVICE)) return EntryKind::other;
  return EntryKind::file;
}

}  // namespace

int open_read(const std::filesystem::path& path, platform::UniqueFd& fd) {
  if (int e = injected(Op::open, path)) return e;
  return open_into(fd, path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
}

int open_write(const std::filesystem::path& path, platform::UniqueFd& fd) {
  if (int e = injected(Op::open, path, true)) return e;
  return open_into(fd, path, GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY);
}

int open_lock_file(const std::filesystem::path& path, platform::UniqueFd& fd) {
  if (int e = injected(Op::open, path)) return e;
  return open_into(fd, path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, _O_RDWR);
}

int read(int fd, void* buffer, std::size_t size, std::size_t& got) {
  if (int e = injected(Op::read)) return e;
  const int n = ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
  if (n < 0) return crt_error();
  got = static_cast<std::size_t>(n);
  return 0;
}

int write_all(int fd, const void* data, std::size_t size) {
  if (int e = injected(Op::write)) return e;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const int n = ::_write(fd, p, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (n < 0) return crt_error();
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int sync(int fd) {
  if (int e = injected(Op::sync)) return e;
  return ::FlushFileBuffers(handle_of(fd)) ? 0 : last_error();
}

int try_lock(int fd, bool& held_elsewhere) {
  held_elsewhere = false;
  if (int e = injected(Op::lock)) return e;
  OVERLAPPED whole_file{};
  if (::LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole_file))
    return 0;
  const DWORD code = ::GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
    held_elsewhere = true;
    return 0;
  }
  return errno_of(code);
}

int rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (int e = injected(Op::rename, from)) return e;
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : last_error();
}

int remove_file(const std::filesystem::path& path) {
  if (int e = injected(Op::remove, path)) return e;
  if (::DeleteFileW(path.c_str())) return 0;
  // A link to a folder is removed as a folder is, and never followed.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(path.c_str()) ? 0 : last_error();
  return last_error();
}

int remove_dir(const std::filesystem::path& path) {
  if (int e = injected(Op::remove_dir, path)) return e;
  return ::RemoveDirectoryW(path.c_str()) ? 0 : last_error();
}

int make_dir(const std::filesystem::path& path) {
  if (int e = injected(Op::make_dir, path)) return e;
  return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : last_error();
}

int sync_dir(const std::filesystem::path& path) {
  if (int e = injected(Op::sync, path)) return e;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

int lstat(const std::filesystem::path& path, FileFacts& out) {
  if (int e = injected(Op::stat, path)) return e;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_error();
  out.kind = kind_of_attributes(data.dwFileAttributes);
  out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return 0;
}

int stat(const std::filesystem::path& path, FileFacts& out) {
  if (int e = injected(Op::stat, path)) return e;
  // Opening the entry follows its links; BACKUP_SEMANTICS opens folders too.
  const HANDLE entry = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(entry, &info);
  const int rc = ok ? 0 : last_error();
  ::CloseHandle(entry);
  if (!ok) return rc;
  out.kind = kind_of_attributes(info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return 0;
}

int list_dir(const std::filesystem::path& path, std::vector<DirEntry>& out) {
  out.clear();
  if (int e = injected(Op::list, path)) return e;
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      ::FindFirstFileExW((path / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : errno_of(code);  // a folder with no entries at all
  }
  int rc = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    out.push_back(DirEntry{platform::windows::from_wide(name), kind_of_attributes(found.dwFileAttributes)});
  } while (::FindNextFileW(search, &found));
  if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) rc = errno_of(code);
  ::FindClose(search);
  return rc;
}

int free_space(const std::filesystem::path& path, std::uint64_t& bytes) {
  if (int e = injected(Op::free_space, path)) return e;
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return last_error();
  bytes = available.QuadPart;
  return 0;
}

}  // namespace tivra::backup::fs
