// The PIN check of the recovery tool: whether a restore needs the PIN of the
// person last signed in at this till, and one attempt at it against the
// recovery verifier in the credential store. The recovery policy: a verifier
// is usable for 30 days; every attempt is counted and written down before the
// PIN is compared; the fifth counted failure deletes the verifier, so only a
// new online sign-in at the till makes a PIN-confirmed restore possible.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "pin_store/store.h"
#include "recovery/flow/context.h"

namespace tivra::recovery {

inline constexpr offline_unlock::UnlockPolicy recovery_pin_policy{offline_unlock::recovery_fresh_ms,
                                                                  /*lockout_after=*/5, /*wipe_after=*/5};

namespace verifier_state {
struct NotNeeded {
  friend bool operator==(const NotNeeded&, const NotNeeded&) = default;
};
struct SignInNeeded {
  friend bool operator==(const SignInNeeded&, const SignInNeeded&) = default;
};
struct Ask {
  std::string user_id;
  std::uint8_t pin_length = 0;
  friend bool operator==(const Ask&, const Ask&) = default;
};
}  // namespace verifier_state
using VerifierState = std::variant<verifier_state::NotNeeded, verifier_state::SignInNeeded, verifier_state::Ask>;

// Read-only. An unfinished restore of ours is finished without a PIN, and so
// is the automatic restore of an update that never came up, which only the
// guard's hand-over (its one-time token) makes automatic; a damaged journal,
// or a restore status that cannot be worked out, asks the PIN.
VerifierState pin_verifier_state(AppContext& context);

struct PinJob {
  BackupSummary backup;
  ContextPtr context;
  SinkPtr sink;
  std::uint8_t length = 0;
};

// One attempt with the PIN typed so far (taken out of the context); publishes
// the resulting screen and sends it to the sink. An accepted PIN goes on with
// the restore on this thread.
void check_pin(const PinJob& job);

}  // namespace tivra::recovery
