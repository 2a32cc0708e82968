// The backup library's file calls on Linux: POSIX descriptors and errno.
#include "backup/src/fs.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "backup/src/fs_faults.h"

namespace tivra::backup::fs {
namespace {

// Zero means success to callers here, so a failed call that left errno at 0 is answered as EIO.
int last_error() { return errno != 0 ? errno : EIO; }

// `fd` is given the new descriptor only once it is open, so the errno of a
// failed open is the one answered.
int open_into(platform::UniqueFd& fd, const std::filesystem::path& path, int flags, mode_t mode = 0) {
  platform::UniqueFd opened(::open(path.c_str(), flags, mode));
  if (!opened) return last_error();
  fd = std::move(opened);
  return 0;
}

}  // namespace

int open_read(const std::filesystem::path& path, platform::UniqueFd& fd) {
  // A planned failure returns before the system call, so the disk stays untouched.
  if (int e = injected(Op::open, path)) return e;
  return open_into(fd, path, O_RDONLY | O_CLOEXEC);
}

int open_write(const std::filesystem::path& path, platform::UniqueFd& fd) {
  // Creating or truncating changes the disk, so this open also counts as a mutation, which
  // Op::open alone does not.
  if (int e = injected(Op::open, path, true)) return e;
  return open_into(fd, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

int open_lock_file(const std::filesystem::path& path, platform::UniqueFd& fd) {
  if (int e = injected(Op::open, path)) return e;
  return open_into(fd, path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int read(int fd, void* buffer, std::size_t size, std::size_t& got) {
  // Counted once per call of this function; repeats after an interrupting signal do not advance
  // the count.
  if (int e = injected(Op::read)) return e;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      // This may be less than `size`, and 0 means the end of the file. On failure `got` keeps its
      // old value.
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return last_error();
  }
}

// The system may take part of the data, so the loop moves on by what was accepted: of 10 bytes
// with 4 taken, the next write offers the other 6. On failure a part may already be in the file.
int write_all(int fd, const void* data, std::size_t size) {
  if (int e = injected(Op::write)) return e;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    // Without this a write that accepts nothing would repeat for ever.
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int sync(int fd) {
  if (int e = injected(Op::sync)) return e;
  return ::fsync(fd) != 0 ? last_error() : 0;
}

int try_lock(int fd, bool& held_elsewhere) {
  held_elsewhere = false;
  if (int e = injected(Op::lock)) return e;
  for (;;) {
    // The lock belongs to the open file description, so a second open of the same file conflicts
    // even within one process. The caller must keep the descriptor open for as long as it needs
    // the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      held_elsewhere = true;
      return 0;
    }
    return last_error();
  }
}

int rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (int e = injected(Op::rename, from)) return e;
  // An existing destination file is replaced in one step, but both paths must be on the same file
  // system, or the call fails with EXDEV.
  return ::rename(from.c_str(), to.c_str()) != 0 ? last_error() : 0;
}

int remove_file(const std::filesystem::path& path) {
  if (int e = injected(Op::remove, path)) return e;
  return ::unlink(path.c_str()) != 0 ? last_error() : 0;
}

int remove_dir(const std::filesystem::path& path) {
  if (int e = injected(Op::remove_dir, path)) return e;
  return ::rmdir(path.c_str()) != 0 ? last_error() : 0;
}

int make_dir(const std::filesystem::path& path) {
  if (int e = injected(Op::make_dir, path)) return e;
  return ::mkdir(path.c_str(), 0755) != 0 ? last_error() : 0;
}

int sync_dir(const std::filesystem::path& path) {
  // Counted as a sync; the open below is not counted as an open, so plans for Op::open do not
  // reach it.
  if (int e = injected(Op::sync, path)) return e;
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return last_error();
  return ::fsync(fd.get()) != 0 ? last_error() : 0;
}

namespace {

EntryKind kind_of_mode(mode_t mode) {
  // Can match just for facts taken without following links; stat() reports the link's target
  // instead.
  if (S_ISLNK(mode)) return EntryKind::link;
  if (S_ISDIR(mode)) return EntryKind::dir;
  if (S_ISREG(mode)) return EntryKind::file;
  return EntryKind::other;
}

FileFacts facts_of(const struct ::stat& st) {
  return {kind_of_mode(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace

int lstat(const std::filesystem::path& path, FileFacts& out) {
  if (int e = injected(Op::stat, path)) return e;
  struct ::stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  out = facts_of(st);
  return 0;
}

int stat(const std::filesystem::path& path, FileFacts& out) {
  if (int e = injected(Op::stat, path)) return e;
  struct ::stat st {};
  if (::stat(path.c_str(), &st) != 0) return last_error();
  out = facts_of(st);
  return 0;
}

namespace {

EntryKind kind_of_dirent(int dir_fd, const dirent& d) {
  switch (d.d_type) {
    case DT_REG:
      return EntryKind::file;
    case DT_DIR:
      return EntryKind::dir;
    case DT_LNK:
      return EntryKind::link;
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::other;
  }
  // Some file systems give no type in the listing; ask without following.
  struct ::stat st {};
  // An entry that vanished since the listing, or cannot be examined, becomes `other`, so
  // walk_files passes it over and the listing goes on.
  if (::fstatat(dir_fd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::other;
  return kind_of_mode(st.st_mode);
}

}  // namespace

int list_dir(const std::filesystem::path& path, std::vector<DirEntry>& out) {
  out.clear();
  if (int e = injected(Op::list, path)) return e;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return last_error();
  int rc = 0;
  for (;;) {
    // readdir answers null both at the end and on failure, and errno alone tells them apart. It is
    // cleared on each turn because the fstatat in kind_of_dirent may have set it.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      // After a failure `out` still holds the entries read so far, so a caller must check the
      // answer before using the list.
      rc = errno;
      break;
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    out.push_back(DirEntry{d->d_name, kind_of_dirent(::dirfd(dir), *d)});
  }
  ::closedir(dir);
  return rc;
}

int free_space(const std::filesystem::path& path, std::uint64_t& bytes) {
  if (int e = injected(Op::free_space, path)) return e;
  struct ::statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return last_error();
  // Both factors are widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000
  // bytes, more than 32 bits hold.
  bytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
  return 0;
}

}  // namespace tivra::backup::fs
