/*
 * Registers the six offline unlock commands and turns their results into JSON answers. Each
 * command body decodes the arguments it needs and calls a task function, which opens the PIN and
 * recovery accounts over one newly made credential store, runs the verifier logic on them and
 * hands the result to answer_of. The account objects last for one call only. What the calls share
 * is a constant settings object and a small thread pool, both set up at registration.
 */
#include "offline_unlock/commands.h"

#include "core/json_write.h"
#include "core/time_text.h"
#include "kernel/args.h"
#include "kernel/command_answer.h"

namespace tivra::offline_unlock {

namespace {

using till::Answer;

using Settings = std::shared_ptr<const OfflineUnlockSettings>;

// The two accounts of one call, on the store found for it.
struct Accounts {
  explicit Accounts(const OfflineUnlockSettings& settings)
      : store(std::make_shared<const platform::CredentialStore>(settings.credential_store())),
        pin(store, std::string(pin_verifier_account)),
        recovery(store, std::string(recovery_verifier_account)) {}
  // Must stay declared before the two accounts: members are initialised in declaration order, and
  // both accounts are built from this pointer.
  std::shared_ptr<const platform::CredentialStore> store;
  CredentialAccount pin;
  CredentialAccount recovery;
};

// The PIN as the call holds it, read in place: every copy of it would be one
// more to wipe.
const std::string& pin_arg(const till::Invoke& invoke) {
  // A missing key and a value that is not a string fail with different errors. The returned
  // reference points into invoke, so it must not be kept beyond the call.
  const json::Value* v = till::arg_member(invoke, "pin");
  if (v == nullptr) till::throw_missing_key(invoke, "pin");
  if (!v->is_string()) throw till::ArgError("pin", json::invalid_type_text(*v, "a string"));
  return v->get_ref<const std::string&>();
}

Answer store_pin_task(const OfflineUnlockSettings& settings, const std::string& user_id, const std::string& pin) {
  const std::int64_t now = settings.clock->now_ms();
  Accounts accounts(settings);
  // One call gets both accounts, with the same user, PIN, time and iteration count. The pointers
  // refer to the local accounts, so they are valid only until this function returns.
  VerifierStore* const stores[] = {&accounts.pin, &accounts.recovery};
  return till::answer_of(store_pin_verifier(stores, user_id, pin, now, settings.iterations));
}

// Only the PIN account is passed on; the recovery account plays no part in a check.
Answer verify_pin_task(const OfflineUnlockSettings& settings, const std::string& user_id, const std::string& pin) {
  const std::int64_t now = settings.clock->now_ms();
  Accounts accounts(settings);
  return till::answer_of(verify_offline_pin(accounts.pin, user_id, pin, now), unlock_outcome_json);
}

// The view handed on borrows the caller's string, which has to live until this returns. With no
// user given, nobody is excepted.
Answer clear_pin_verifier_task(const OfflineUnlockSettings& settings, const std::optional<std::string>& except) {
  Accounts accounts(settings);
  return till::answer_of(
      clear_except_user(accounts.pin, except ? std::optional<std::string_view>(*except) : std::nullopt));
}

// An account without a status is a normal answer here, the JSON text null, and not an error.
Answer pin_verifier_status_task(const OfflineUnlockSettings& settings) {
  Accounts accounts(settings);
  return till::answer_of(read_verifier_status(accounts.pin), [](const std::optional<VerifierStatus>& status) {
    return status ? verifier_status_json(*status) : std::string("null");
  });
}

// The age is judged here against the time read at the start, so the caller receives a fresh flag
// and not the creation time.
Answer recovery_verifier_status_task(const OfflineUnlockSettings& settings) {
  const std::int64_t now = settings.clock->now_ms();
  Accounts accounts(settings);
  return till::answer_of(read_verifier_status(accounts.recovery), [now](const std::optional<VerifierStatus>& status) {
    return status ? recovery_verifier_status_json(status->userId, recovery_is_fresh(status->createdAtMs, now))
                  : std::string("null");
  });
}

// The user named here is the one whose verifier is to go, the reverse of offline_unlock_clear,
// where the named user is excepted. Without a name, the clear excepts nobody.
Answer clear_recovery_verifier_task(const OfflineUnlockSettings& settings, const std::optional<std::string>& user_id) {
  Accounts accounts(settings);
  if (!user_id) return till::answer_of(clear_except_user(accounts.recovery, std::nullopt));
  return till::answer_of(clear_if_user(accounts.recovery, *user_id));
}

const char* outcome_name(UnlockOutcome::Kind kind) {
  switch (kind) {
    case UnlockOutcome::Kind::unlocked:
      return "unlocked";
    case UnlockOutcome::Kind::wrong:
      return "wrong";
    case UnlockOutcome::Kind::lockedOut:
      return "lockedOut";
    case UnlockOutcome::Kind::wiped:
      return "wiped";
    case UnlockOutcome::Kind::unavailable:
      return "unavailable";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "unavailable";
}

const char* reason_name(UnavailableReason reason) {
  switch (reason) {
    case UnavailableReason::noVerifier:
      return "noVerifier";
    case UnavailableReason::otherUser:
      return "otherUser";
    case UnavailableReason::expired:
      return "expired";
  }
  return "noVerifier";
}

}  // namespace

std::int64_t SystemClock::now_ms() const { return time_text::now_ms(); }

// The fields depend on the outcome: wrong carries attemptsBeforeWait and lockedUntilMs, lockedOut
// carries lockedUntilMs alone, unavailable carries reason, and unlocked and wiped carry nothing
// beyond outcome. A reader must therefore look at outcome first.
std::string unlock_outcome_json(const UnlockOutcome& outcome) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("outcome", outcome_name(outcome.kind));
  if (outcome.kind == UnlockOutcome::Kind::wrong) w.u64_field("attemptsBeforeWait", outcome.attemptsBeforeWait);
  if (outcome.kind == UnlockOutcome::Kind::wrong || outcome.kind == UnlockOutcome::Kind::lockedOut)
    w.i64_field("lockedUntilMs", outcome.lockedUntilMs);
  if (outcome.kind == UnlockOutcome::Kind::unavailable) w.string_field("reason", reason_name(outcome.reason));
  w.close();
  return out;
}

std::string verifier_status_json(const VerifierStatus& status) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("userId", status.userId)
      .u64_field("pinLength", status.pinLength)
      .i64_field("createdAtMs", status.createdAtMs)
      .u64_field("failures", status.failures)
      .i64_field("lockedUntilMs", status.lockedUntilMs);
  w.close();
  return out;
}

std::string recovery_verifier_status_json(const std::string& user_id, bool fresh) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("userId", user_id).bool_field("fresh", fresh);
  w.close();
  return out;
}

}  // namespace tivra::offline_unlock

namespace tivra::till {

using namespace tivra::offline_unlock;

void register_offline_unlock_commands(CommandTable& table) { register_offline_unlock_commands(table, {}); }

void register_offline_unlock_commands(CommandTable& table, OfflineUnlockSettings settings) {
  // Every command body captures this pointer by value, so the settings live as long as the last
  // registered body and cannot be changed through it.
  const Settings s = std::make_shared<const OfflineUnlockSettings>(std::move(settings));
  constexpr bool loggable = false;
  // A check derives its key while it holds the PIN store's lock, so a burst of
  // checks would otherwise fill every thread of the shared blocking pool with
  // calls waiting for that lock, and the database and the printers behind
  // them. Two threads let a store's derivation (made before the lock) overlap
  // a check's; more would only wait on the lock.
  const auto pin_pool = std::make_shared<asio::thread_pool>(pin_worker_threads);
  // Captures by reference, which holds because it is called only within this function. The bodies
  // passed to it outlive the function, so they must capture s by value.
  const auto add = [&](std::string name, SyncBody body) {
    table.add_pool(std::move(name), std::move(body), loggable, pin_pool);
  };
  add("offline_unlock_store", [s](App&, const Invoke& invoke) {
    const std::string user_id = decode_string_arg(invoke, "userId");
    // The PIN goes through as a reference into invoke, while user_id is a local copy; both outlast
    // the task call.
    return store_pin_task(*s, user_id, pin_arg(invoke));
  });
  add("offline_unlock_verify", [s](App&, const Invoke& invoke) {
    const std::string user_id = decode_string_arg(invoke, "userId");
    return verify_pin_task(*s, user_id, pin_arg(invoke));
  });
  add("offline_unlock_clear", [s](App&, const Invoke& invoke) {
    // The decoded optional is a temporary that lives until the whole call expression ends, long
    // enough for the view the task takes of it.
    return clear_pin_verifier_task(*s, decode_optional_string_arg(invoke, "exceptUserId"));
  });
  add("offline_unlock_status", [s](App&, const Invoke&) { return pin_verifier_status_task(*s); });
  add("recovery_verifier_status", [s](App&, const Invoke&) { return recovery_verifier_status_task(*s); });
  add("recovery_verifier_clear", [s](App&, const Invoke& invoke) {
    return clear_recovery_verifier_task(*s, decode_optional_string_arg(invoke, "userId"));
  });
}

}  // namespace tivra::till
