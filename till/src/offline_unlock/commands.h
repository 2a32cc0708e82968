// The offline-unlock commands of the page: keeping a PIN verifier after an
// online sign-in, checking a PIN while the server is out of reach, clearing
// and reading the till's record and the recovery tool's copy.
//
// Every command runs on a small pool of blocking threads of its own (the
// credential store blocks, and a check costs one PBKDF2 derivation), so that a
// burst of checks never holds the threads the database and the printers use;
// none of them lets its arguments be logged, since two of them carry a PIN.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kernel/dispatcher.h"
#include "pin_store/store.h"
#include "platform/credential_store.h"

namespace tivra::offline_unlock {

// The threads of the commands' own pool.
inline constexpr unsigned pin_worker_threads = 2;

// The wall clock the checks judge waits and ages by.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() const = 0;  // milliseconds since 1970, UTC
};

class SystemClock : public Clock {
 public:
  std::int64_t now_ms() const override;
};

struct OfflineUnlockSettings {
  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  // PBKDF2 rounds of the records this till stores. Checks always use the
  // rounds of the stored record.
  std::uint32_t iterations = till_pin_iterations;
  // The credential store of the user, found anew for every call.
  std::function<platform::CredentialStore()> credential_store = &platform::CredentialStore::for_current_user;
};

// The answers' JSON, compact, members in their fixed order.
std::string unlock_outcome_json(const UnlockOutcome& outcome);
std::string verifier_status_json(const VerifierStatus& status);
std::string recovery_verifier_status_json(const std::string& user_id, bool fresh);

}  // namespace tivra::offline_unlock

namespace tivra::till {

void register_offline_unlock_commands(CommandTable& table);
void register_offline_unlock_commands(CommandTable& table, offline_unlock::OfflineUnlockSettings settings);

}  // namespace tivra::till
