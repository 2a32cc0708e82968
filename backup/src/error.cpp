/*
 * Builds the library's errors and turns them into text. Each factory sets the kind together with
 * the fields belonging to it and leaves the rest at their defaults, and message() reads back just
 * the fields of the current kind. A new kind therefore needs both a factory and a case in
 * message().
 */
#include "backup/src/error.h"

#include <fmt/format.h>

namespace tivra::backup {

BackupError BackupError::not_enough_space(std::uint64_t needed, std::uint64_t free) {
  BackupError e;
  e.kind = Kind::not_enough_space;
  e.needed = needed;
  e.free = free;
  return e;
}

BackupError BackupError::no_backup() {
  BackupError e;
  e.kind = Kind::no_backup;
  return e;
}

BackupError BackupError::damaged(std::string version, std::string detail) {
  BackupError e;
  e.kind = Kind::damaged;
  e.version = std::move(version);
  e.detail = std::move(detail);
  return e;
}

BackupError BackupError::failed(std::string message) {
  BackupError e;
  e.kind = Kind::failed;
  e.reason = std::move(message);
  return e;
}

BackupError BackupError::file(std::string step, fs::SysError sys) {
  BackupError e;
  e.kind = Kind::file_error;
  e.step = std::move(step);
  e.sys = std::move(sys);
  return e;
}

// The empty own text makes the message fall back to the system's: the step "opening x" with ENOENT
// reads "opening x: No such file or directory".
BackupError BackupError::file(std::string step, int code) { return file(std::move(step), fs::SysError{code, {}}); }

BackupError BackupError::manifest_unreadable(std::string path, std::string json_error) {
  BackupError e;
  e.kind = Kind::manifest_unreadable;
  e.path = std::move(path);
  e.json_error = std::move(json_error);
  return e;
}

std::string BackupError::message() const {
  switch (kind) {
    case Kind::not_enough_space:
      return fmt::format("not enough free space: the backup needs {} bytes and {} are free", needed, free);
    case Kind::no_backup:
      return "no backup to restore";
    case Kind::damaged:
      return fmt::format("the backup of {} is damaged: {}", version, detail);
    case Kind::failed:
      return reason;
    case Kind::file_error:
      return fmt::format("{}: {}", step, sys.message());
    case Kind::manifest_unreadable:
      return fmt::format("the manifest at {} cannot be read: {}", path, json_error);
  }
  // Reached just when `kind` holds no listed value; leaving out a default case lets the compiler
  // warn about a kind without a text.
  return reason;
}

}  // namespace tivra::backup
