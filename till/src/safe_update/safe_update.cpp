/*
 * Builds the shared update state at start and publishes its changes to the pages. new_safe_update
 * fills the fields from the data folder and the guard's outcome; afterwards set_state_and_emit
 * changes the phase under the lock and sends a snapshot once the lock is free.
 */
#include "safe_update/safe_update.h"

#include <thread>

#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/strict_json.h"
#include "core/json_read.h"
#include "platform/atomic_file.h"

namespace tivra::safe_update {

namespace {

UpdateFailure failure_of_outcome(std::string_view reason) {
  // "revert" and any other word that names no failure show as a failed install.
  return parse_update_failure(reason).value_or(UpdateFailure::install_failed);
}

// A record older than the running version is deleted, as it no longer matters: with 2.4.0 running,
// 2.3.9 is removed, while 2.4.0 or 2.5.0 is reported. An unreadable record counts as none and
// stays on disk.
std::optional<SkippedVersion> read_skipped(const std::filesystem::path& data_dir, std::string_view running,
                                           const std::optional<backup::Outcome>& outcome) {
  const auto file = backup::skip_version_path(data_dir);
  auto bytes = platform::read_file(file);
  if (!bytes.ok()) return std::nullopt;
  auto version = read_skip_file(*bytes);
  if (!version.ok()) return std::nullopt;
  if (is_older_version(*version, running)) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return std::nullopt;
  }
  return SkippedVersion{std::move(*version), outcome ? outcome->reason : "start_failed"};
}

}  // namespace

void real_pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

std::shared_ptr<SafeUpdate> new_safe_update(std::optional<std::filesystem::path> data_dir, std::string running_version,
                                            const std::optional<backup::Outcome>& outcome,
                                            std::optional<std::string> came_up_version, bool database_was_busy,
                                            SafeUpdateServices services) {
  SafeUpdateFields f;
  if (data_dir) {
    // The fields are filled before the object exists, so no lock is needed. running_version must
    // be read here before it is moved into current below.
    f.previous = read_previous_version(*data_dir);
    f.skipped = read_skipped(*data_dir, running_version, outcome);
  }
  if (outcome) f.phase = phase::Failed{failure_of_outcome(outcome->reason), outcome->detail, outcome->restored};
  f.current = std::move(running_version);
  f.came_up_version = std::move(came_up_version);
  return std::make_shared<SafeUpdate>(std::move(data_dir), std::move(f), std::move(services), database_was_busy);
}

// Copies the fields, so the caller must hold the lock when they belong to a live SafeUpdate.
UpdateStatus build_status_snapshot(const SafeUpdateFields& f) {
  return UpdateStatus{f.phase, f.current, f.previous, f.minimum_version, f.skipped};
}

// The temporary lock lives until the end of the full expression, so the copy is complete before it
// is released.
UpdateStatus take_status_snapshot(SafeUpdate& s) { return build_status_snapshot(*s.lock()); }

void emit_update_status(const till::App& app, const UpdateStatus& status) {
  (void)app.emit(update_state_event, update_status_json(status));
}

void set_state_and_emit(SafeUpdate& s, const till::App& app, UpdatePhase phase) {
  // Carries the snapshot out of the locked block. The mutex is not recursive, so sending under it
  // could deadlock if a receiver asked for the status.
  std::optional<UpdateStatus> changed;
  {
    auto f = s.lock();
    if (f->phase == phase) return;
    f->phase = std::move(phase);
    changed = build_status_snapshot(*f);
  }
  emit_update_status(app, *changed);
}

std::optional<PreviousVersion> read_previous_version(const std::filesystem::path& data_dir) {
  auto newest = backup::list_backups(data_dir);
  // A listing that fails and a folder without backups give the same answer: no previous version.
  if (!newest || !*newest) return std::nullopt;
  const backup::Manifest& m = (*newest)->manifest;
  return PreviousVersion{m.version, backup::format_rfc3339(backup::UtcTime{m.createdAt.seconds, 0})};
}

Result<std::string> read_skip_file(std::string_view bytes) {
  namespace sj = backup::strict_json;
  std::string_view rest = bytes;
  // Skips JSON white space only to find the first character; the parsers below still get all the
  // bytes.
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
    rest.remove_prefix(1);
  if (rest.starts_with("[")) {
    auto list = json::parse(bytes);
    if (!list.ok()) return std::move(list).take_error();
    if (!list->is_array() || list->empty() || !(*list)[0].is_string())
      return error("the skip record's list does not start with a version");
    // Only the first entry counts, and later ones are ignored.
    return (*list)[0].get<std::string>();
  }
  // The strict parser reports by exception; it is turned into a Result here so that callers need
  // no catch.
  try {
    const sj::Json o = sj::parse_object(bytes);
    return sj::text(sj::require(o, "version"), "version");
  } catch (const sj::DecodeError& e) {
    return error(e.message);
  }
}

}  // namespace tivra::safe_update
