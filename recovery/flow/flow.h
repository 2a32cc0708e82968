// The recovery tool's flow: which screen a run starts on, the screen that
// follows each action at the window, and the step that holds restore.lock
// and chooses between restoring at once, asking for a PIN and stopping. The
// flow keeps nothing of its own beyond the context's three flow fields; the
// backups, journal, update state and credential store are read afresh for
// every decision.
#pragma once

#include <optional>

#include "backup/src/listing.h"
#include "platform/file_lock.h"
#include "recovery/flow/context.h"

namespace tivra::recovery {

// Published.
Screen first_screen(AppContext& context);

// Called on the window thread; returns at once. Slow work (the PIN check, the
// restore) runs on a thread of its own that sends its result to the sink.
void handle_action(const ContextPtr& context, Action action, const SinkPtr& sink);

// Takes restore.lock and goes on with proceed_with_restore; another run
// holding it gives RestoreRunning (published). The caller sends the result.
Screen start_restore(const ContextPtr& context, const SinkPtr& sink);

// The decision with the lock held; the lock is released before it returns.
Screen proceed_with_restore(const ContextPtr& context, platform::FileLock lock, const SinkPtr& sink);

// The body of a flow worker: proceed with the given lock, or start without
// one; the resulting screen is published and sent to the sink.
Screen run_flow(const ContextPtr& context, std::optional<platform::FileLock> lock, const SinkPtr& sink);

// Checks shared with the restore run; `b` is the newest backup.
BackupSummary summarize_backup(AppContext& context, const backup::SavedBackup& b);
std::optional<BackupSummary> newest_backup_summary(AppContext& context);
bool already_installed(AppContext& context, const backup::SavedBackup& b);
// A journal that exists, or one that cannot be read, counts as present.
bool restore_journal_present(const path& data_dir);
// When the store holds no readable backup: NoBackup, or Failed naming the
// manifest that could not be read, so that a damaged backup is not taken
// for none at all.
Screen without_a_backup(AppContext& context);
bool install_matches(AppContext& context, const backup::SavedBackup& b);

}  // namespace tivra::recovery
