/*
 * Replaces a file's content through a temporary sibling and reads whole files back, using plain
 * POSIX calls. A write creates the sibling, sets its mode, fills, flushes and closes it, then
 * renames it and flushes the folder. The first error is carried in `written`, which skips the
 * steps after it except the close, and then the sibling is unlinked.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"

namespace tivra::platform {

namespace {

Error os_error(const std::string& what, const std::filesystem::path& path, int err) {
  return Error{what + " " + path.string() + ": " + std::strerror(err)};
}

// One write may accept fewer bytes than offered, so the accepted part is dropped and the rest
// offered again: with 10 bytes and 4 accepted, the next call gets 6.
Result<void> write_all(int fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error("could not write", path, errno);
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Result<void> sync_dir(const std::filesystem::path& dir) {
  // A bare file name such as "a.txt" has an empty parent path, which stands for the current
  // folder.
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return os_error("could not open folder", dir, errno);
  if (::fsync(fd.get()) != 0) return os_error("could not flush folder", dir, errno);
  return {};
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                               const AtomicWriteOptions& options) {
  std::filesystem::path sibling = path;
  sibling += std::string(options.sibling_suffix);
  UniqueFd fd(::open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, options.mode));
  if (!fd) return os_error("could not create", sibling, errno);
  // A sibling left by an interrupted write keeps its old mode through
  // O_TRUNC: give the new file the mode asked for.
  Result<void> written;
  if (::fchmod(fd.get(), options.mode) != 0) written = os_error("could not set the mode of", sibling, errno);
  if (written) written = write_all(fd.get(), content, sibling);
  if (written && options.sync && ::fsync(fd.get()) != 0) written = os_error("could not flush", sibling, errno);
  // The close runs even after a failure, so the descriptor is released on that path too; its error
  // counts only if nothing failed earlier.
  if (const int err = fd.close(); err != 0 && written) written = os_error("could not close", sibling, err);
  if (written && ::rename(sibling.c_str(), path.c_str()) != 0) written = os_error("could not rename", sibling, errno);
  if (!written) {
    ::unlink(sibling.c_str());
    return written;
  }
  // Flushing the file covers its content but not its name, which is an entry of the folder.
  if (options.sync) return sync_dir(path.parent_path());
  return {};
}

Result<std::string> read_file(const std::filesystem::path& path, bool* missing) {
  if (missing) *missing = false;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (missing && errno == ENOENT) *missing = true;
    return os_error("could not open", path, errno);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error("could not read", path, errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace tivra::platform
