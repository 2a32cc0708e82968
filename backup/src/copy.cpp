/*
 * Reads files in blocks through SHA-256, with one loop serving both copying and hashing in place:
 * the copy gives that loop a function that writes each block, the plain hash gives it one that
 * does nothing. Measuring and copying a tree both rest on one recursive walk, which asks the
 * filter about an entry and hands plain files to a visitor. Errors travel back as values, so the
 * first failure ends the walk, and files copied before it stay on disk.
 */
#include "backup/src/copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "backup/src/primitives.h"
#include "core/utf8.h"
#include "platform/crypto.h"
#include "platform/paths.h"

namespace tivra::backup {
namespace {

// One buffer per thread, kept for the next file: a backup or a restore reads
// thousands of small files, and a fresh zeroed megabyte for each (under
// AddressSanitizer a mapping of its own, made and unmade) cost more than
// the reading. read_hashed never runs inside another on the same thread.
char* copy_buffer() {
  // The memory starts uninitialised, so a caller may use just the bytes its last read reported.
  thread_local const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(copy_buffer_size);
  return buffer.get();
}

// Reads `in` (the file `source`) to its end through the digest, handing each
// block to `each`, which answers why it could not take a block, if so.
template <class Each>
Expected<FileHash> read_hashed(int in, const path& source, Each each) {
  platform::crypto::Sha256 digest;
  std::uint64_t size = 0;
  char* const buffer = copy_buffer();
  for (;;) {
    std::size_t got = 0;
    if (int rc = fs::read(in, buffer, copy_buffer_size, got))
      return BackupError::file("reading " + path_text(source), rc);
    if (got == 0) break;
    digest.update(buffer, got);
    if (auto taken = each(buffer, got); !taken) return std::move(taken).error();
    // Counted from the blocks read, not from the file's metadata, so size and digest describe the
    // same bytes even if the file grows meanwhile.
    size += got;
  }
  auto sum = digest.finish();
  if (!sum) return BackupError::failed("hashing " + path_text(source) + ": " + sum.error().message());
  return FileHash{size, sha256_hex(*sum)};
}

// Below `base`, compared component by component: the rest, else nothing.
std::optional<path> below(const path& p, const path& base) {
  auto pi = p.begin();
  for (auto bi = base.begin(); bi != base.end(); ++bi, ++pi) {
    // A base of "/data/" iterates as "/", "data" and an empty component; without this stop the
    // empty one would be compared with the next name in `p` and never match.
    if (bi->empty() && std::next(bi) == base.end()) break;  // a trailing separator
    // Whole components are compared, so "/data/ab" is not below "/data/a", as a text prefix test
    // would claim.
    if (pi == p.end() || *pi != *bi) return std::nullopt;
  }
  path rest;
  for (; pi != p.end(); ++pi) rest /= *pi;
  return rest;
}

}  // namespace

bool accept_all(const path&) { return true; }

std::string sha256_hex(const std::array<unsigned char, 32>& digest) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : digest) {
    // High half first: 0xAF gives 10 and 15, hence "af".
    out += hex[b >> 4];
    out += hex[b & 0x0f];
  }
  return out;
}

std::string manifest_relative_path(const path& p, const path& base) {
  // A `p` equal to `base` gives an empty path, not nothing, so the result is then an empty string
  // and not the whole path.
  const path rel = below(p, base).value_or(p);
  std::string out;
  for (const auto& component : rel) {
    if (component.empty()) continue;
    // The root component of an absolute path is itself "/", so no second slash follows it: "/a/b"
    // stays "/a/b".
    if (!out.empty() && out.back() != '/') out += '/';
    out += utf8::repaired(component.string());
  }
  return out;
}

Expected<FileEntry> copy_file_hashed(const path& source, const path& destination, const path& base) {
  if (destination.has_parent_path()) {
    if (int rc = create_dir_all_owned(destination.parent_path()))
      return BackupError::file("creating " + path_text(destination.parent_path()), rc);
  }
  platform::UniqueFd in, out;
  if (int rc = fs::open_read(source, in)) return BackupError::file("opening " + path_text(source), rc);
  // Opening the destination truncates it, so the source is opened first: a missing source leaves
  // an existing destination as it was. The two must be different files, or the source would be
  // emptied before it is read.
  if (int rc = fs::open_write(destination, out)) return BackupError::file("creating " + path_text(destination), rc);
  auto copied = read_hashed(in.get(), source, [&](const char* block, std::size_t n) -> Status {
    if (int rc = fs::write_all(out.get(), block, n)) return BackupError::file("writing " + path_text(destination), rc);
    return {};
  });
  if (!copied) return std::move(copied).error();
  if (int rc = fs::sync(out.get())) return BackupError::file("flushing " + path_text(destination), rc);
  return FileEntry{manifest_relative_path(destination, base), copied->size, std::move(copied->sha256)};
}

Expected<FileHash> hash_file(const path& file) {
  platform::UniqueFd in;
  if (int rc = fs::open_read(file, in)) return BackupError::file("opening " + path_text(file), rc);
  return read_hashed(in.get(), file, [](const char*, std::size_t) -> Status { return {}; });
}

Status walk_files(const path& root, const path& relative, const WalkFilter& filter, const WalkVisitor& visitor) {
  const path folder = relative.empty() ? root : root / relative;
  std::vector<fs::DirEntry> entries;
  if (int rc = fs::list_dir(folder, entries)) {
    // This also covers a subfolder that disappears between the listing of its parent and its own.
    if (rc == ENOENT) return {};
    return BackupError::file("listing " + path_text(folder), rc);
  }
  // The system lists names in no promised order; sorting makes runs repeatable. The order holds
  // per folder, not for whole paths: folder "a" is walked before file "a.txt", although "a.txt"
  // sorts before "a/x" as text.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const fs::DirEntry& a, const fs::DirEntry& b) { return a.name < b.name; });
  for (const auto& entry : entries) {
    const path name = platform::path_from_utf8(entry.name);
    const path rel = relative.empty() ? name : relative / name;
    // Folders are put to the filter too: refusing one skips everything below it, so a filter that
    // wants a deep file must also accept its parent folders.
    if (!filter(rel)) continue;
    if (entry.kind == fs::EntryKind::dir) {
      if (Status s = walk_files(root, rel, filter, visitor); !s) return s;
    } else if (entry.kind == fs::EntryKind::file) {
      if (Status s = visitor(root / rel, rel); !s) return s;
    }
  }
  return {};
}

Expected<std::uint64_t> tree_size(const path& root, const WalkFilter& filter) {
  std::uint64_t total = 0;
  Status s = walk_files(root, {}, filter, [&](const path& full, const path&) -> Status {
    fs::FileFacts st;
    if (int rc = fs::lstat(full, st)) return BackupError::file("reading " + path_text(full), rc);
    total += st.size;
    return {};
  });
  if (!s) return s.error();
  return total;
}

Expected<std::vector<FileEntry>> copy_tree_hashed(const path& source_root, const path& dest_root,
                                                  const WalkFilter& filter, const path& base) {
  std::vector<FileEntry> entries;
  Status s = walk_files(source_root, {}, filter, [&](const path& full, const path& rel) -> Status {
    // The entry's path is taken relative to `base`, not to `dest_root`: with "/b/v/data" and base
    // "/b/v", the file "x" is listed as "data/x".
    auto entry = copy_file_hashed(full, dest_root / rel, base);
    if (!entry) return entry.error();
    entries.push_back(std::move(*entry));
    return {};
  });
  if (!s) return s.error();
  return entries;
}

}  // namespace tivra::backup
