// The file-system calls of the backup library, in one place.
//
// Every open, read, write, flush, rename, removal, listing and lock of the
// library goes through these functions, so tests can make the n-th call of a
// kind fail with a chosen errno (CI runs as root: permission tricks test
// nothing). Each call answers 0 or the errno of its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace tivra::backup::fs {

// A failure of the operating system: its errno and, rarely, a text of our
// own in place of the system's (a lock wait that ran out says so).
struct SysError {
  int code = 0;
  std::string own_text;
  std::string message() const;
};

// The kinds of call a test can make fail. `mutation` is not a call of its
// own: it counts every call that changes the disk (a create, a write, a
// flush, a rename, a removal, a new folder), so a test can stop a run at each
// of its changes in turn.
enum class Op { open, read, write, sync, rename, remove, remove_dir, make_dir, list, stat, lock, free_space, mutation };

// From now on, make the `nth` call of `op` (1 = the next) and the `times - 1`
// calls after it fail with `code`.
void fail_nth(Op op, unsigned nth, int code, unsigned times = 1);
// Forgets every planned failure and every count.
void clear_faults();
// How many calls of `op` were made since the last clear_faults.
unsigned calls(Op op);
// Runs `hook` before every call, with its kind and its path (empty for
// calls on an open descriptor); tests use it to change files between two
// steps or to end the process at a chosen point. Empty removes it.
void set_call_hook(std::function<void(Op, const std::filesystem::path&)> hook);

enum class EntryKind { file, dir, link, other };

struct DirEntry {
  std::string name;
  EntryKind kind;
};

int open_read(const std::filesystem::path& path, platform::UniqueFd& fd);
// Create or truncate for writing.
int open_write(const std::filesystem::path& path, platform::UniqueFd& fd);
// Open for reading and writing, creating when missing, never truncating.
int open_lock_file(const std::filesystem::path& path, platform::UniqueFd& fd);
int read(int fd, void* buffer, std::size_t size, std::size_t& got);
// Writes every byte; a write that accepts none is a failure (EIO).
int write_all(int fd, const void* data, std::size_t size);
int sync(int fd);
// flock exclusive without waiting; `held_elsewhere` is set (and 0 answered)
// when another handle holds it.
int try_lock(int fd, bool& held_elsewhere);

int rename(const std::filesystem::path& from, const std::filesystem::path& to);
int remove_file(const std::filesystem::path& path);
int remove_dir(const std::filesystem::path& path);
// One folder; an existing one answers EEXIST.
int make_dir(const std::filesystem::path& path);
// fsync of a folder, so a rename or a new name in it survives a power cut.
int sync_dir(const std::filesystem::path& path);

// What a call of stat tells of an entry.
struct FileFacts {
  EntryKind kind = EntryKind::other;
  std::uint64_t size = 0;
};

// The entry itself, links not followed.
int lstat(const std::filesystem::path& path, FileFacts& out);
// Links followed.
int stat(const std::filesystem::path& path, FileFacts& out);
// The entries of a folder, without "." and "..", classified from the
// listing's own type where it has one.
int list_dir(const std::filesystem::path& path, std::vector<DirEntry>& out);

// Free bytes for an unprivileged writer on the volume holding `path`.
int free_space(const std::filesystem::path& path, std::uint64_t& bytes);

}  // namespace tivra::backup::fs
