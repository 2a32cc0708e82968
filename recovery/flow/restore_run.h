// The restore run: puts the newest backup of the till's data back, reinstalls
// the version saved with it and starts the till again. It stops first on
// whatever would make the restore harmful or pointless (unsent sales, a
// version the server no longer accepts, a damaged backup, no installer, a
// till that will not close), and it goes through the backup library's
// journal, so a restore cut short in any process is finished by the next
// run: a retry, the one-shot RunOnce value at the next logon, or the till's
// start-up guard handing over again.
#pragma once

#include <string>

#include "backup/src/listing.h"
#include "recovery/flow/context.h"

namespace tivra::recovery {

// Runs with restore.lock held. Publishes and sends only the Working screens;
// the caller publishes and sends the screen it ends on.
Screen run_restore(const ContextPtr& context, const SinkPtr& sink, bool checks_done);

// A run stopped between clearing the journal and writing the outcome left
// the update pending over a backup that is already back, and no till: the
// outcome is written now and the till started, as that run's end would have.
// Answers whether there was such an end to finish.
bool finish_left_outcome(AppContext& context, const backup::SavedBackup& b);

void show_step(AppContext& context, ScreenSink& sink, const BackupSummary& s, Step step);

// `"<this program>" restore --reason install_failed`; none when the
// program's path cannot be had, since a value naming no program would run
// nothing at the next logon.
std::optional<std::string> resume_command(AppContext& context);

// Up to three tries, 300 ms apart: a till that was just ended may still hold
// its database.
Result<std::uint32_t> count_unsent_with_retry(AppContext& context);

}  // namespace tivra::recovery
