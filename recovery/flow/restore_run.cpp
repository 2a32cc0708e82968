/*
 * Carries a restore from the choice of backup to the started till. When the journal stands at
 * DataDone and the install matches, run_restore goes straight to finish; otherwise it verifies the
 * backup, finds an installer, closes the till and goes through put_back to finish. A helper that
 * answers with an optional Screen ends the run on that screen, and an empty answer lets it go on.
 * Runs hand over to each other through the journal and the update state on disk, so the order of
 * those writes decides where the next run picks up.
 */
#include "recovery/flow/restore_run.h"

#include <fmt/format.h>

#include <thread>

#include "backup/src/journal.h"
#include "backup/src/restore.h"
#include "backup/src/state_file.h"
#include "recovery/flow/flow.h"
#include "recovery/flow/installer.h"
#include "recovery/flow/skip_version.h"

namespace tivra::recovery {
namespace {

using backup::MarkerRead;
using backup::RestorePhase;
using backup::SavedBackup;

constexpr std::chrono::milliseconds kill_limit{15'000};
constexpr std::chrono::milliseconds unsent_retry_pause{300};

// False for any read that yields no marker as well as for another phase, so false does not mean
// that no journal is there; run_restore asks restore_journal_present for that.
bool journal_at_data_done(const path& data_dir) {
  const MarkerRead read = backup::read_marker(data_dir);
  return read.kind == MarkerRead::Kind::marker && read.marker.phase == RestorePhase::DataDone;
}

void store_resume_command(AppContext& context) {
  if (auto command = resume_command(context)) backup::set_runonce_restore(*command);
}

// The result is dropped: a start that fails does not change the screen the caller returns.
void start_till_again(AppContext& context) { (void)context.platform->start_till(); }

// The user confirmed in this process comes first. A resumed run may have none and then takes the
// one the marker kept, which works only while the marker has not been cleared.
std::optional<std::string> confirmed_or_journal_user(AppContext& context) {
  if (auto who = context.confirmed_user()) return who;
  const MarkerRead read = backup::read_marker(context.data_dir());
  if (read.kind == MarkerRead::Kind::marker) return read.marker.by;
  return std::nullopt;
}

// A known user outweighs a failure: a failure with user "u-7" gives "revert", the same failure
// with no user gives its own word, and no failure at all gives "revert".
std::string outcome_reason(AppContext& c, const std::optional<std::string>& who) {
  return who || !c.failure ? "revert" : backup::failure_reason_word(*c.failure);
}

// Steps 12: the records, the journal cleared, the till started.
Screen finish(const ContextPtr& context, const SinkPtr& sink, const SavedBackup& b, const BackupSummary& s) {
  AppContext& c = *context;
  const path data_dir = c.data_dir();
  // Must come before clear_restore_marker, which removes the only other source of the user.
  const std::optional<std::string> who = confirmed_or_journal_user(c);
  // Written while the journal still stands. Were the journal cleared first, a stop between the two
  // would leave neither a journal to resume nor the lastRestored that finish_left_outcome looks
  // for.
  auto recorded = backup::update_state(data_dir, [&](backup::UpdateState& state) {
    state.lastRestored = backup::LastRestored{b.manifest.version, b.manifest.createdAt};
  });
  if (!recorded.ok()) return screens::Failed{s, recorded.error().message()};
  if (auto cleared = backup::clear_restore_marker(data_dir); !cleared.ok())
    return screens::Failed{s, cleared.error().message()};
  if (who)
    (void)backup::state_set_revert(data_dir, backup::RevertRecord{*who, std::string("recovery"), s.current_version,
                                                                  b.manifest.version, backup::utc_now()});
  (void)backup::state_set_outcome(
      data_dir, backup::Outcome{b.manifest.version, outcome_reason(c, who), c.detail, true, backup::utc_now()});
  show_step(c, *sink, s, Step::Starting);
  // A resumed run can arrive here without having closed the till, so it may be running already.
  if (!c.platform->till_running()) start_till_again(c);
  return screens::Done{s};
}

// Steps 4: what makes a restore started at the window harmful or pointless,
// before anything is touched.
std::optional<Screen> pre_checks(AppContext& c, const SavedBackup& b, const BackupSummary& s, bool checks_done) {
  // A failed count ends the run; it is not taken as zero, since the restore replaces the data
  // those sales are in.
  auto count = c.count_unsent_sales(c.data_dir());
  if (!count.ok()) return screens::Failed{s, count.error().message()};
  // checks_done lets only a known, nonzero count pass. A failed count and the server's minimum
  // still stop the run.
  if (*count != 0 && !checks_done) return screens::Unsent{s, *count, std::nullopt};
  const ServerCheck answer = c.server_check(b.manifest.version);
  if (const auto* now = std::get_if<MinimumNow>(&answer)) return screens::TooOld{s, now->minimum};
  return std::nullopt;
}

// Step 9: the sales the till may have written while it was being closed.
std::optional<Screen> unsent_after_close(AppContext& c, const BackupSummary& s, bool running) {
  auto n = count_unsent_with_retry(c);
  if (!n.ok()) {
    // The till is started again only if it was running before this run closed it, and not when a
    // failure brought the tool up.
    if (running && !c.failure) start_till_again(c);
    return screens::Failed{s, n.error().message()};
  }
  if (*n == 0) return std::nullopt;
  if (!c.failure) {
    if (running) start_till_again(c);
    return screens::Unsent{s, *n, std::nullopt};
  }
  // With a failure set the sales are exported instead of asked about; if the export fails, the run
  // stops before the data is touched.
  if (c.export_unsent_sales(c).ok()) return std::nullopt;
  return screens::Unsent{s, *n, std::nullopt};
}

// Steps 10 and 11: the data back through the journal, then the installer.
std::optional<Screen> put_back(const ContextPtr& context, const SinkPtr& sink, const SavedBackup& b,
                               const BackupSummary& s, const path& installer) {
  AppContext& c = *context;
  show_step(c, *sink, s, Step::Restoring);
  // Stored before the data is touched, so that a stop during the restore or the install is taken
  // up at the next logon.
  store_resume_command(c);
  auto restored = backup::restore_backup(c.data_dir(), b, c.platform->local_data_dir(), c.confirmed_user());
  if (!restored.ok()) return screens::Failed{s, restored.error().message()};
  // current_version was read before the restore and is empty when it equals the backup's version.
  // Going from 0.4.9 to 0.4.8 records 0.4.9 as the version to skip.
  if (s.current_version)
    (void)write_skip_version(c.data_dir(), b.manifest.version, *s.current_version, backup::utc_now());
  show_step(c, *sink, s, Step::Installing);
  if (auto ran = c.platform->run_installer(installer); !ran.ok()) return screens::Failed{s, ran.error().message()};
  // An installer that reports success is not enough. Returning here leaves the journal uncleared,
  // so the next run can try again.
  if (!install_matches(c, b))
    return screens::Failed{s, fmt::format("Tivra {} did not install as the backup holds it.", b.manifest.version)};
  return std::nullopt;
}

}  // namespace

bool finish_left_outcome(AppContext& c, const SavedBackup& b) {
  const path data_dir = c.data_dir();
  const backup::UpdateState state = backup::read_state(data_dir);
  // The backup command sets a pending update only beside a backup it has
  // just written, so a pending update from the version of the backup last
  // restored is the one that restore ended.
  if (!state.pending || state.pending->from != b.manifest.version) return false;
  // The creation time tells two backups of one version apart.
  if (!state.lastRestored || state.lastRestored->version != b.manifest.version ||
      state.lastRestored->backupCreatedAt != b.manifest.createdAt)
    return false;
  // With a journal present the restore itself is unfinished, which is for run_restore to complete.
  if (restore_journal_present(data_dir) || !install_matches(c, b)) return false;
  if (!backup::state_set_outcome(data_dir, backup::Outcome{b.manifest.version, outcome_reason(c, c.confirmed_user()),
                                                           c.detail, true, backup::utc_now()}))
    return false;
  if (!c.platform->till_running()) start_till_again(c);
  return true;
}

void show_step(AppContext& context, ScreenSink& sink, const BackupSummary& s, Step step) {
  sink.publish(publish_screen(context, screens::Working{s, step}));
}

std::optional<std::string> resume_command(AppContext& context) {
  const auto exe = context.platform->current_exe();
  if (!exe || exe->empty()) return std::nullopt;
  // The quotes keep a path with spaces in one piece.
  return fmt::format("\"{}\" restore --reason install_failed", exe->string());
}

Result<std::uint32_t> count_unsent_with_retry(AppContext& context) {
  std::string last;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto count = context.count_unsent_sales(context.data_dir());
    if (count.ok()) return *count;
    last = count.error().message();
    std::this_thread::sleep_for(unsent_retry_pause);
  }
  return error(last);
}

Screen run_restore(const ContextPtr& context, const SinkPtr& sink, bool checks_done) {
  AppContext& c = *context;
  const path data_dir = c.data_dir();
  auto listed = backup::list_backups(data_dir);
  if (!listed.ok()) return screens::Failed{std::nullopt, listed.error().message()};
  if (!listed->has_value()) return without_a_backup(c);
  const SavedBackup& b = **listed;
  const BackupSummary s = summarize_backup(c, b);

  const bool journal = restore_journal_present(data_dir);
  if (journal && journal_at_data_done(data_dir) && install_matches(c, b)) return finish(context, sink, b, s);
  // With a journal the live data may already be partly replaced, so these checks no longer hold
  // the run up.
  if (!journal)
    if (auto stop = pre_checks(c, b, s, checks_done)) return *stop;
  // This check and the search for the installer come before the till is closed, so a failure here
  // leaves it running.
  if (auto verified = backup::verify_backup(b); !verified.ok()) return screens::Failed{s, verified.error().message()};
  const auto installer = find_installer(c, b);
  if (!installer) return screens::InstallerMissing{s};

  const bool running = c.platform->till_running();
  // At DataDone a running till already works on the restored data, so it is left alone and the run
  // ends on StillRunning. With a journal not at DataDone its sales are exported first, and the run
  // goes on even if that fails.
  if (journal_at_data_done(data_dir)) {
    if (journal && running) {
      store_resume_command(c);
      return screens::StillRunning{s};
    }
  } else if (journal && running) {
    (void)c.export_unsent_sales(c);
  }

  show_step(c, *sink, s, Step::Closing);
  if (running && !c.platform->kill_till(kill_limit)) return screens::StillRunning{s};
  if (!journal)
    if (auto stop = unsent_after_close(c, s, running)) return *stop;
  if (auto stop = put_back(context, sink, b, s, *installer)) return *stop;
  return finish(context, sink, b, s);
}

}  // namespace tivra::recovery
