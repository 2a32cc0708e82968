/*
 * Decides which recovery screen comes next and steers a restore from the first screen to its
 * result. first_screen judges the listed backup, and handle_action acts only where the action fits
 * the current screen, leaving PIN checks and restores to detached threads. start_restore takes the
 * restore lock, and proceed_with_restore chooses under it between restoring, asking for the PIN
 * and reporting a restore already done. run_flow is the way in for a caller that may hold the lock
 * already. Screens are stored in the context before the sink gets them, and the typed PIN is
 * shared under its own mutex.
 */
#include "recovery/flow/flow.h"

#include <thread>

#include "backup/src/journal.h"
#include "backup/src/state_file.h"
#include "platform/credential_store.h"
#include "recovery/flow/installer.h"
#include "recovery/flow/pin_check.h"
#include "recovery/flow/restore_lock.h"
#include "recovery/flow/restore_run.h"
#include "recovery/flow/skip_version.h"

namespace tivra::recovery {
namespace {

using backup::SavedBackup;
namespace vs = verifier_state;

void clear_typed_pin(AppContext& context) {
  std::lock_guard lock(context.typed_pin_mutex);
  // Wiped first, because clear only resets the length and would leave the digits in the buffer.
  platform::wipe(context.typed_pin);
  context.typed_pin.clear();
}

// The PIN entry a fresh Confirm screen starts with, or NeedsSignIn when no
// PIN can be asked.
Screen fresh_pin_entry(AppContext& context, const BackupSummary& summary) {
  // The new PinField starts at 0 filled, so the typed digits must go too, or the next digit would
  // be added to old ones.
  clear_typed_pin(context);
  const VerifierState state = pin_verifier_state(context);
  if (const auto* ask = std::get_if<vs::Ask>(&state))
    return screens::Confirm{summary, PinField{ask->pin_length, 0, std::nullopt, false}};
  return screens::NeedsSignIn{summary};
}

// Stored before it is sent, so an action answering the shown screen finds that screen as the
// current one.
Screen publish_and_send(AppContext& context, const SinkPtr& sink, Screen screen) {
  Screen published = publish_screen(context, std::move(screen));
  sink->publish(published);
  return published;
}

// The threads of the window's actions are never joined: each keeps its own
// references to the context and the sink.
void start_restore_thread(const ContextPtr& context, const SinkPtr& sink) {
  // Checking replaces the current screen before the thread starts, so a later RestoreNow finds no
  // Confirm screen and starts no second restore.
  publish_and_send(*context, sink, screens::Checking{});
  std::thread([context, sink] { sink->publish(start_restore(context, sink)); }).detach();
}

// Digits held now, after `edit` changed them under the mutex.
template <class Edit>
std::uint8_t edit_typed_pin(AppContext& context, Edit edit) {
  std::lock_guard lock(context.typed_pin_mutex);
  edit(context.typed_pin);
  return static_cast<std::uint8_t>(context.typed_pin.size());
}

bool offers_try_again(const Screen& s) {
  return std::holds_alternative<screens::Unsent>(s) || std::holds_alternative<screens::TooOld>(s) ||
         std::holds_alternative<screens::StillRunning>(s) || std::holds_alternative<screens::InstallerMissing>(s) ||
         std::holds_alternative<screens::RestoreRunning>(s) || std::holds_alternative<screens::Failed>(s);
}

void try_again(const ContextPtr& context, const Screen& current, const SinkPtr& sink) {
  AppContext& c = *context;
  // With a PIN to ask and no confirmed user, the way back is a fresh PIN entry, whatever screen is
  // current. Without a backup to show on it, nothing happens.
  if (std::holds_alternative<vs::Ask>(pin_verifier_state(c)) && !c.confirmed_user()) {
    const auto summary = newest_backup_summary(c);
    if (!summary) return;
    publish_and_send(c, sink, fresh_pin_entry(c, *summary));
    return;
  }
  if (offers_try_again(current)) start_restore_thread(context, sink);
}

void on_confirm(const ContextPtr& context, const screens::Confirm& confirm, Action action, const SinkPtr& sink) {
  AppContext& c = *context;
  // No PinField means no PIN is asked here, so RestoreNow starts at once and digits are ignored.
  if (!confirm.pin) {
    if (action.kind == Action::Kind::RestoreNow) start_restore_thread(context, sink);
    return;
  }
  PinField pin = *confirm.pin;
  // While a check runs every action is dropped, so the typed digits do not change under it and no
  // second check starts.
  if (pin.checking) return;
  switch (action.kind) {
    case Action::Kind::RestoreNow: {
      if (pin.filled < pin.length) return;
      pin.checking = true;
      publish_and_send(c, sink, screens::Confirm{confirm.backup, pin});
      // The job is copied into the thread, which can outlive this call and its references.
      PinJob job{confirm.backup, context, sink, pin.length};
      std::thread([job] { check_pin(job); }).detach();
      return;
    }
    case Action::Kind::Digit: {
      // A payload over 9 would give a character past '9' in the sum below.
      if (action.payload > 9) return;
      const std::size_t length = pin.length;
      pin.filled = edit_typed_pin(c, [&](std::string& typed) {
        // A digit beyond the PIN's length is dropped: with length 4, a fifth press leaves filled
        // at 4.
        if (typed.size() < length) typed.push_back(static_cast<char>('0' + action.payload));
      });
      break;
    }
    case Action::Kind::Backspace:
      pin.filled = edit_typed_pin(c, [](std::string& typed) {
        if (!typed.empty()) typed.pop_back();
      });
      break;
    default:
      return;
  }
  // An edit clears the error left on the field from before.
  pin.error.reset();
  publish_and_send(c, sink, screens::Confirm{confirm.backup, pin});
}

}  // namespace

// Every marker kind but none counts as a journal. already_installed then answers false, and
// automatic_restore goes straight to run_restore.
bool restore_journal_present(const path& data_dir) {
  return backup::read_marker(data_dir).kind != backup::MarkerRead::Kind::none;
}

// Tells a manifest that cannot be read from there being no backup at all, so damage is shown as a
// failure.
Screen without_a_backup(AppContext& context) {
  if (auto damaged = backup::unreadable_manifest(context.data_dir()))
    return screens::Failed{std::nullopt, damaged->message()};
  return screens::NoBackup{context.open_reason};
}

// An unknown installed version is no match. When the manifest names no installDir, the equal
// version alone decides.
bool install_matches(AppContext& context, const SavedBackup& b) {
  const auto installed = context.platform->installed_version();
  if (!installed || *installed != b.manifest.version) return false;
  if (!b.manifest.installDir) return true;
  return backup::install_matches_backup(b);
}

// A matching version is not enough: a record must also say that this very backup was restored.
// Version and createdAt are compared together, since two backups of one version differ only in the
// second. Either the state file or the skip record will do.
bool already_installed(AppContext& context, const SavedBackup& b) {
  const path data_dir = context.data_dir();
  if (restore_journal_present(data_dir)) return false;
  if (!install_matches(context, b)) return false;
  const backup::UpdateState state = backup::read_state(data_dir);
  if (state.lastRestored && state.lastRestored->version == b.manifest.version &&
      state.lastRestored->backupCreatedAt == b.manifest.createdAt)
    return true;
  return skip_record_restored(data_dir, b.manifest.version, b.manifest.createdAt);
}

BackupSummary summarize_backup(AppContext& context, const SavedBackup& b) {
  BackupSummary s;
  s.version = b.manifest.version;
  s.saved_at = to_local(b.manifest.createdAt);
  // current_version is filled in only when it differs from the backup's version.
  if (auto installed = context.platform->installed_version(); installed && *installed != s.version)
    s.current_version = std::move(*installed);
  s.installer_on_disk = find_installer(context, b).has_value();
  return s;
}

std::optional<BackupSummary> newest_backup_summary(AppContext& context) {
  auto listed = backup::list_backups(context.data_dir());
  // A failed listing and an empty one look the same to the caller; first_screen lists for itself
  // to show the error.
  if (!listed.ok() || !listed->has_value()) return std::nullopt;
  return summarize_backup(context, **listed);
}

Screen first_screen(AppContext& context) {
  auto listed = backup::list_backups(context.data_dir());
  Screen screen = screens::NoBackup{context.open_reason};
  if (!listed.ok()) {
    screen = screens::Failed{std::nullopt, listed.error().message()};
  } else if (!listed->has_value()) {
    screen = without_a_backup(context);
  } else {
    const SavedBackup& b = **listed;
    const BackupSummary summary = summarize_backup(context, b);
    // Asked before verify_backup, so a backup that is already restored is not reported as failed
    // if its files no longer verify.
    if (already_installed(context, b)) {
      screen = screens::AlreadyInstalled{summary};
    } else if (auto verified = backup::verify_backup(b); !verified.ok()) {
      screen = screens::Failed{summary, verified.error().message()};
    } else if (std::holds_alternative<vs::SignInNeeded>(pin_verifier_state(context))) {
      screen = screens::NeedsSignIn{summary};
    } else {
      screen = screens::Ready{summary, context.open_reason, context.detail};
    }
  }
  return publish_screen(context, std::move(screen));
}

void handle_action(const ContextPtr& context, Action action, const SinkPtr& sink) {
  AppContext& c = *context;
  const Screen current = c.current_screen();
  switch (action.kind) {
    case Action::Kind::Restore:
      if (const auto* ready = std::get_if<screens::Ready>(&current)) {
        clear_typed_pin(c);
        const VerifierState state = pin_verifier_state(c);
        std::optional<PinField> pin;
        // In any other state pin stays empty. If a sign-in is needed, proceed_with_restore finds
        // the run unauthorised and answers NeedsSignIn.
        if (const auto* ask = std::get_if<vs::Ask>(&state)) pin = PinField{ask->pin_length, 0, std::nullopt, false};
        publish_and_send(c, sink, screens::Confirm{ready->backup, pin});
      }
      return;
    case Action::Kind::Back:
      // first_screen has already stored its screen, so only the sink is left to tell.
      sink->publish(first_screen(c));
      return;
    case Action::Kind::ExportUnsent:
      if (const auto* unsent = std::get_if<screens::Unsent>(&current)) {
        auto exported = c.export_unsent_sales(c);
        if (exported.ok()) publish_and_send(c, sink, screens::Unsent{unsent->backup, unsent->count, *exported});
        else publish_and_send(c, sink, screens::Failed{unsent->backup, exported.error().message()});
      }
      return;
    case Action::Kind::TryAgain:
      try_again(context, current, sink);
      return;
    case Action::Kind::RestoreNow:
    case Action::Kind::Digit:
    case Action::Kind::Backspace:
      if (const auto* confirm = std::get_if<screens::Confirm>(&current)) on_confirm(context, *confirm, action, sink);
      return;
    case Action::Kind::Close:
      return;
  }
}

Screen start_restore(const ContextPtr& context, const SinkPtr& sink) {
  auto lock = take_restore_lock(context->data_dir());
  if (!lock) return publish_screen(*context, screens::RestoreRunning{});
  return proceed_with_restore(context, std::move(*lock), sink);
}

namespace {

// An automatic restore (a failure reason): the unsent sales are exported
// rather than stopped on, since nobody may be at the till to decide.
Screen automatic_restore(const ContextPtr& context, const SinkPtr& sink) {
  AppContext& c = *context;
  // With a journal present the unsent sales are neither counted nor exported again before
  // run_restore.
  if (restore_journal_present(c.data_dir())) return run_restore(context, sink, true);
  auto count = c.count_unsent_sales(c.data_dir());
  if (!count.ok()) return screens::Failed{newest_backup_summary(c), count.error().message()};
  if (*count == 0) return run_restore(context, sink, true);
  auto exported = c.export_unsent_sales(c);
  if (exported.ok()) return run_restore(context, sink, true);
  const auto summary = newest_backup_summary(c);
  if (!summary) return screens::Failed{std::nullopt, exported.error().message()};
  // Reached when the export failed: the restore stops and shows the count, so that a person can
  // decide.
  return screens::Unsent{*summary, *count, std::nullopt};
}

}  // namespace

Screen proceed_with_restore(const ContextPtr& context, platform::FileLock lock, const SinkPtr& sink) {
  AppContext& c = *context;
  Screen result = screens::Checking{};
  auto listed = backup::list_backups(c.data_dir());
  const VerifierState state = pin_verifier_state(c);
  // Ask counts only once a user is confirmed, and a needed sign-in never does.
  const bool authorised = std::holds_alternative<vs::NotNeeded>(state) ||
                          (std::holds_alternative<vs::Ask>(state) && c.confirmed_user().has_value());
  // Checked ahead of authorisation, so a restore that is already complete asks for no PIN.
  if (listed.ok() && listed->has_value() && already_installed(c, **listed)) {
    const BackupSummary summary = summarize_backup(c, **listed);
    if (finish_left_outcome(c, **listed)) result = screens::Done{summary};
    else result = screens::AlreadyInstalled{summary};
  } else if (authorised && !c.failure) {
    result = run_restore(context, sink, false);
  } else if (authorised) {
    result = automatic_restore(context, sink);
  } else if (auto summary = newest_backup_summary(c)) {
    result = fresh_pin_entry(c, *summary);
  } else {
    result = first_screen(c);
  }
  // Stored while the lock is still held, so a run that takes the lock next stores its result after
  // this one.
  result = publish_screen(c, std::move(result));
  lock.release();
  return result;
}

Screen run_flow(const ContextPtr& context, std::optional<platform::FileLock> lock, const SinkPtr& sink) {
  // A lock handed in is passed on, because taking it again while it is held would be refused.
  Screen result = lock ? proceed_with_restore(context, std::move(*lock), sink) : start_restore(context, sink);
  return publish_and_send(*context, sink, std::move(result));
}

}  // namespace tivra::recovery
