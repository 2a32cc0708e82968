// BackupError, the one error of the backup and restore library, with the
// texts its callers show as they are, and Expected<T>, a value or that error.
#pragma once

#include "core/expected.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "backup/src/fs.h"

namespace tivra::backup {

struct BackupError {
  enum class Kind { not_enough_space, no_backup, damaged, failed, file_error, manifest_unreadable };

  Kind kind = Kind::failed;
  std::uint64_t needed = 0;  // not_enough_space
  std::uint64_t free = 0;
  std::string version;  // damaged
  std::string detail;
  std::string reason;  // failed
  std::string step;    // file_error
  fs::SysError sys;
  std::string path;  // manifest_unreadable
  std::string json_error;

  static BackupError not_enough_space(std::uint64_t needed, std::uint64_t free);
  static BackupError no_backup();
  static BackupError damaged(std::string version, std::string detail);
  static BackupError failed(std::string message);
  static BackupError file(std::string step, fs::SysError sys);
  static BackupError file(std::string step, int code);
  static BackupError manifest_unreadable(std::string path, std::string json_error);

  // The text callers show as it is.
  std::string message() const;
};

template <class T>
using Expected = tivra::Expected<T, BackupError>;

using Status = Expected<void>;

}  // namespace tivra::backup
