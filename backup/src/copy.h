// Copying with hashing: one file copied while its SHA-256 is computed in the
// same pass, a file hashed in place, and folder trees walked in a fixed
// order through a filter, measured and copied. Only plain files are copied:
// links are neither followed nor copied, and FIFOs, sockets and device nodes
// are passed over (reading one could block the copy for ever).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup/src/error.h"

namespace tivra::backup {

using std::filesystem::path;

struct FileEntry {
  std::string path;  // relative to a base folder, '/'-separated
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

struct FileHash {
  std::uint64_t size = 0;
  std::string sha256;
};

inline constexpr std::size_t copy_buffer_size = 1024 * 1024;

using WalkFilter = std::function<bool(const path& relative)>;
using WalkVisitor = std::function<Status(const path& full, const path& relative)>;

bool accept_all(const path& relative);

std::string sha256_hex(const std::array<unsigned char, 32>& digest);
// The path below `base` when it lies there (component by component), else
// the whole path, as '/'-joined text with invalid text repaired.
std::string manifest_relative_path(const path& p, const path& base);

// Failures: "creating {}" (parent or destination), "opening {}", "reading
// {}", "writing {}", "flushing {}".
Expected<FileEntry> copy_file_hashed(const path& source, const path& destination, const path& base);
// Failures: "opening {}", "reading {}".
Expected<FileHash> hash_file(const path& file);

// Visits the plain files below root/relative in byte order of their names;
// a missing folder is an empty walk. Failure: "listing {}".
Status walk_files(const path& root, const path& relative, const WalkFilter& filter, const WalkVisitor& visitor);
// The sum of the kept files' sizes. Failures: "listing {}", "reading {}".
Expected<std::uint64_t> tree_size(const path& root, const WalkFilter& filter);
Expected<std::vector<FileEntry>> copy_tree_hashed(const path& source_root, const path& dest_root,
                                                  const WalkFilter& filter, const path& base);

}  // namespace tivra::backup
