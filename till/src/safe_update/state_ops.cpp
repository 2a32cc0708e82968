/*
 * Runs small read-modify-write changes on the shared update state. A callback given to
 * backup::update_state edits the document in place, and most functions return what that callback
 * found, through one shared wrapper. Guards on version, start time or revert time are tested
 * inside the callback, on the very document being changed, so a mismatch leaves the record alone.
 * The unfinished-install check first reads and compares outside a transaction, then looks again
 * inside one before it removes anything.
 */
#include "safe_update/state_ops.h"

#include "backup/src/journal.h"
#include "backup/src/listing.h"
#include "backup/src/state_file.h"

namespace tivra::safe_update {

namespace {

// A transaction whose change also answers something.
template <class T, class Change>
StateResult<T> answering(const path& data_dir, Change change) {
  T answer{};
  // The callback fills `answer` by reference. If the transaction fails, its error is returned
  // instead, so a change is not reported as made when it was not written.
  backup::Status s = backup::update_state(data_dir, [&](backup::UpdateState& doc) { answer = change(doc); });
  if (!s) return s.error();
  return answer;
}

// Whether `now` is at most `limit` seconds after `start`, to the nanosecond;
// a start in the future counts as within.
bool within_seconds_after(const backup::UtcTime& start, const backup::UtcTime& now, std::int64_t limit) {
  // With start {100, 500} and limit 600 the bound is {700, 500}: that instant is still within,
  // {700, 501} is not.
  return now <= backup::UtcTime{start.seconds + limit, start.nanos};
}

}  // namespace

StateResult<std::optional<backup::Outcome>> take_outcome_for_version(const path& data_dir, std::string_view version) {
  return answering<std::optional<backup::Outcome>>(data_dir, [&](backup::UpdateState& doc) {
    std::optional<backup::Outcome> taken;
    // Taking and clearing happen in one transaction, so a second call for the same version finds
    // nothing.
    if (doc.outcome && doc.outcome->version == version) taken = std::exchange(doc.outcome, std::nullopt);
    return taken;
  });
}

StateResult<StartCount> count_start(const path& data_dir, std::string_view version) {
  return answering<StartCount>(data_dir, [&](backup::UpdateState& doc) {
    if (!doc.pending || doc.pending->target != version) return StartCount{};
    // Stops at the maximum; wrapping to 0 would make a version that keeps restarting look new.
    if (doc.pending->attempts < UINT32_MAX) ++doc.pending->attempts;
    return StartCount{true, doc.pending->attempts};
  });
}

StateResult<UnfinishedInstall> check_unfinished_install(const path& data_dir, std::string_view version,
                                                        const backup::UtcTime& now,
                                                        const std::optional<backup::UtcTime>& boot_time) {
  using Kind = UnfinishedInstall::Kind;
  const backup::UpdateState read = backup::read_state(data_dir);
  if (!read.pending || read.pending->target == version) return UnfinishedInstall{};
  const backup::Pending pending = *read.pending;
  // Without a boot time a restart cannot be told, so only the age of the install decides.
  const bool restarted = boot_time && pending.startedAt < *boot_time;
  if (!restarted && within_seconds_after(pending.startedAt, now, recent_install_seconds))
    return UnfinishedInstall{Kind::recent, std::nullopt};
  auto newest = backup::list_backups(data_dir);
  if (!newest || !*newest) return UnfinishedInstall{Kind::cannot_tell, std::nullopt};
  if (!backup::install_matches_backup(**newest)) return UnfinishedInstall{Kind::stopped, pending};
  return answering<UnfinishedInstall>(data_dir, [&](backup::UpdateState& doc) {
    // The first read was outside this transaction; another start time means a different update is
    // pending now, which must stay.
    if (!doc.pending || doc.pending->startedAt != pending.startedAt) return UnfinishedInstall{};
    return UnfinishedInstall{Kind::cancelled, std::exchange(doc.pending, std::nullopt)};
  });
}

StateResult<backup::UpdateState> end_pending_update(const path& data_dir) {
  return answering<backup::UpdateState>(data_dir, [](backup::UpdateState& doc) {
    doc.pending.reset();
    backup::UpdateState written = doc;
    written.schema = 1;
    return written;
  });
}

backup::Status record_came_up(const path& data_dir, std::string_view version) {
  const backup::UtcTime now = backup::utc_now();
  backup::Status s = backup::update_state(data_dir, [&](backup::UpdateState& doc) {
    if (doc.pending && doc.pending->target == version) doc.pending.reset();
    // Written even when no pending update matched.
    doc.cameUp = backup::CameUp{std::string(version), now};
  });
  if (s) backup::clear_runonce_check();
  return s;
}

StateResult<bool> clear_revert_record(const path& data_dir, const backup::UtcTime& at) {
  return answering<bool>(data_dir, [&](backup::UpdateState& doc) {
    // An acknowledgement of an older revert leaves a newer record in place.
    if (!doc.revert || doc.revert->at != at) return false;
    doc.revert.reset();
    return true;
  });
}

}  // namespace tivra::safe_update
