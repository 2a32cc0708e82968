// The PIN store: keeping a verifier of a user's PIN after an online sign-in,
// checking a PIN offline with failure counting, a growing wait and a wipe,
// clearing records, reading a record's public fields, and judging whether
// the recovery tool's copy is fresh. The recovery tool links this too.
//
// Every operation that reads or changes a record holds `pin_store_lock` from
// its first read to its last write, so two checks never read the same count.
// The operations block (credential store, PBKDF2): call them from blocking
// worker threads only. Times are wall-clock milliseconds since 1970, passed
// in by the caller.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "pin_store/credential_account.h"
#include "pin_store/record.h"

namespace tivra::offline_unlock {

// The rule set of an offline check.
struct UnlockPolicy {
  std::int64_t validity_ms = 86'400'000;  // a record this old after createdAtMs is expired
  std::uint32_t lockout_after = 5;        // the failure count from which a wait is imposed
  std::uint32_t wipe_after = 10;          // the count at which a wrong PIN deletes the record
};
inline constexpr UnlockPolicy till_unlock_policy{};

// How far ahead of now createdAtMs may lie (clocks of tills disagree).
inline constexpr std::int64_t clock_skew_ms = 900'000;
// The wait after the n-th failure from lockout_after on: the base doubled
// min(n - lockout_after, 20) times, at most the cap.
inline constexpr std::int64_t wait_base_ms = 30'000;
inline constexpr std::int64_t wait_cap_ms = 900'000;
inline constexpr unsigned wait_max_doublings = 20;
// The recovery copy is fresh for 30 days.
inline constexpr std::int64_t recovery_fresh_ms = 2'592'000'000;
// PBKDF2 rounds of every record the till stores.
inline constexpr std::uint32_t till_pin_iterations = 600'000;
// A stored count above this is not one the till wrote: such a record is
// treated as unusable, so a planted one cannot hold the lock for hours.
inline constexpr std::uint32_t max_stored_iterations = 10'000'000;
inline constexpr std::size_t salt_size = 16;

inline constexpr std::string_view not_a_pin_text = "not a PIN this till can keep";

enum class UnavailableReason { noVerifier, otherUser, expired };

// The result of one offline check.
struct UnlockOutcome {
  enum class Kind { unlocked, wrong, lockedOut, wiped, unavailable };
  Kind kind = Kind::unavailable;
  std::uint32_t attemptsBeforeWait = 0;                      // wrong
  std::int64_t lockedUntilMs = 0;                            // wrong (0: no wait) and lockedOut
  UnavailableReason reason = UnavailableReason::noVerifier;  // unavailable

  static UnlockOutcome unlocked() { return {Kind::unlocked}; }
  static UnlockOutcome wrong(std::uint32_t before_wait, std::int64_t until) {
    return {Kind::wrong, before_wait, until};
  }
  static UnlockOutcome locked_out(std::int64_t until) { return {Kind::lockedOut, 0, until}; }
  static UnlockOutcome wiped() { return {Kind::wiped}; }
  static UnlockOutcome unavailable(UnavailableReason why) { return {Kind::unavailable, 0, 0, why}; }
  bool operator==(const UnlockOutcome&) const = default;
};

// The fields of a record that may be shown; salt, hash, iterations and
// version never leave the store.
struct VerifierStatus {
  std::string userId;
  std::uint8_t pinLength = 0;
  std::int64_t createdAtMs = 0;
  std::uint32_t failures = 0;
  std::int64_t lockedUntilMs = 0;
  bool operator==(const VerifierStatus&) const = default;
};

// The one lock of the process over PIN records (not re-entrant).
std::mutex& pin_store_lock();

// The record of a store, or none. A text that does not parse is deleted and
// counts as none. The caller holds pin_store_lock.
Result<std::optional<Record>> read_record(VerifierStore& store);
// Stores the record's text. The caller holds pin_store_lock.
Result<void> write_record(VerifierStore& store, const Record& record);

// Replaces the record of each store, in order, with a fresh one for this
// user and PIN; stops at the first store that fails, with its error.
Result<void> store_pin_verifier(std::span<VerifierStore* const> stores, std::string_view user_id, std::string_view pin,
                                std::int64_t now_ms, std::uint32_t iterations);

// One offline check of `pin` for `user_id`, counted before the PIN is looked at.
Result<UnlockOutcome> verify_pin(const UnlockPolicy& policy, VerifierStore& store, std::string_view user_id,
                                 std::string_view pin, std::int64_t now_ms);
Result<UnlockOutcome> verify_offline_pin(VerifierStore& store, std::string_view user_id, std::string_view pin,
                                         std::int64_t now_ms);

// Deletes the record unless it is this user's; with no user, deletes it.
Result<void> clear_except_user(VerifierStore& store, std::optional<std::string_view> user_id);
// Deletes the record only when it is this user's.
Result<void> clear_if_user(VerifierStore& store, std::string_view user_id);

Result<std::optional<VerifierStatus>> read_verifier_status(VerifierStore& store);

// Whether the recovery copy made at `created_at_ms` is fresh at `now_ms`:
// made less than 30 days before now and at most 15 minutes after it.
bool recovery_is_fresh(std::int64_t created_at_ms, std::int64_t now_ms);

}  // namespace tivra::offline_unlock
