#include "recovery/flow/pin_check.h"

#include "backup/src/restore.h"
#include "backup/src/state_file.h"
#include "platform/credential_store.h"
#include "recovery/flow/flow.h"

namespace tivra::recovery {
namespace {

using offline_unlock::UnlockOutcome;

// Whether the journal says a restore of ours was left unfinished. A journal
// that is damaged, or a status that cannot be worked out, proves nothing: the
// PIN is asked then, never skipped.
bool restore_unfinished(const path& data_dir) {
  auto status = backup::restore_status(data_dir);
  return status.ok() && *status == backup::RestoreStatus::unfinished;
}

Screen outcome_screen(const PinJob& job, const UnlockOutcome& outcome) {
  switch (outcome.kind) {
    case UnlockOutcome::Kind::wrong:
      return screens::Confirm{job.backup, PinField{job.length, 0, PinWrong{outcome.attemptsBeforeWait}, false}};
    case UnlockOutcome::Kind::lockedOut:
      return screens::Confirm{job.backup,
                              PinField{job.length, 0,
                                       PinWaitUntil{to_local(backup::UtcTime{
                                           outcome.lockedUntilMs / 1000,
                                           static_cast<std::uint32_t>((outcome.lockedUntilMs % 1000) * 1'000'000)})},
                                       false}};
    default:
      return screens::NeedsSignIn{job.backup};
  }
}

std::string take_typed_pin(AppContext& context) {
  std::lock_guard lock(context.typed_pin_mutex);
  std::string pin = std::move(context.typed_pin);
  context.typed_pin.clear();
  return pin;
}

}  // namespace

VerifierState pin_verifier_state(AppContext& context) {
  if (context.from_watch) return verifier_state::NotNeeded{};
  const path data_dir = context.data_dir();
  if (restore_unfinished(data_dir)) return verifier_state::NotNeeded{};
  // A pending update can be recorded by anyone who may run the backup
  // command, so it spares the PIN only for the automatic restore that the
  // till's start-up guard (or the watch) asked for, never for a window a
  // person opened.
  if (context.failure && backup::read_state(data_dir).pending) return verifier_state::NotNeeded{};
  if (!context.pin_store) return verifier_state::SignInNeeded{};

  std::lock_guard lock(offline_unlock::pin_store_lock());
  auto record = offline_unlock::read_record(*context.pin_store);
  if (!record.ok() || !record->has_value()) return verifier_state::SignInNeeded{};
  const offline_unlock::Record& r = **record;
  if (!offline_unlock::recovery_is_fresh(r.createdAtMs, context.now())) return verifier_state::SignInNeeded{};
  return verifier_state::Ask{r.userId, r.pinLength};
}

void check_pin(const PinJob& job) {
  AppContext& context = *job.context;
  const VerifierState state = pin_verifier_state(context);
  const auto* ask = std::get_if<verifier_state::Ask>(&state);
  std::string pin = take_typed_pin(context);
  if (ask == nullptr || !context.pin_store) {
    platform::wipe(pin);
    job.sink->publish(publish_screen(context, screens::NeedsSignIn{job.backup}));
    return;
  }
  auto outcome = offline_unlock::verify_pin(recovery_pin_policy, *context.pin_store, ask->user_id, pin, context.now());
  platform::wipe(pin);
  if (outcome.ok() && outcome->kind == UnlockOutcome::Kind::unlocked) {
    {
      std::lock_guard lock(context.confirmed_by_mutex);
      context.confirmed_by = ask->user_id;
    }
    job.sink->publish(start_restore(job.context, job.sink));
    return;
  }
  const Screen screen = outcome.ok() ? outcome_screen(job, *outcome) : Screen{screens::NeedsSignIn{job.backup}};
  job.sink->publish(publish_screen(context, screen));
}

}  // namespace tivra::recovery
