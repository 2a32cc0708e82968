/*
 * Keeps a salted PBKDF2 verifier of a PIN as record text in a VerifierStore and checks PINs
 * against it offline. Storing derives the key first, then takes the lock and writes one record to
 * the stores in turn. A check reads the record, rules it out by owner, age or running wait, writes
 * the raised failure count, and only then decodes the verifier and compares keys; the outcome
 * resets the count, leaves it, or deletes the record. The clearing and status calls that read go
 * through the same read_record, so they too delete text that does not parse.
 */
#include "pin_store/store.h"

#include <algorithm>
#include <limits>

#include "pin_store/base64.h"
#include "pin_store/pin_key.h"
#include "platform/credential_store.h"

namespace tivra::offline_unlock {

namespace {

// Stored times come from outside the process: arithmetic on them saturates
// instead of wrapping.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  // Overflow goes up only when b is negative and down only when it is not, so the sign of b picks
  // the limit. With a positive now, a createdAtMs at the 64-bit minimum gives the maximum age,
  // which reads as expired.
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

// count must be at least lockout_after, since the subtraction is unsigned; verify_pin calls this
// only then. With a threshold of 5, count 5 waits 30,000 ms, count 6 waits 60,000, and count 10
// would wait 960,000 but is held to 900,000. The limit on doublings keeps the shift within 64
// bits.
std::int64_t wait_after(std::uint32_t count, std::uint32_t lockout_after) {
  const unsigned doublings = std::min<std::uint32_t>(count - lockout_after, wait_max_doublings);
  return std::min(wait_base_ms << doublings, wait_cap_ms);
}

// Deletes an unusable record and answers `then`, or the deletion's error.
Result<UnlockOutcome> delete_then(VerifierStore& store, UnlockOutcome then) {
  auto removed = store.remove();
  if (!removed) return std::move(removed).take_error();
  return then;
}

struct DecodedVerifier {
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> hash;
  // Declaring a destructor leaves the type without implicit moves, so returning it copies, and
  // each copy wipes its own bytes when it goes.
  ~DecodedVerifier() {
    platform::wipe(salt);
    platform::wipe(hash);
  }
};

// The salt and hash of a record, or none when it cannot be used: either does
// not decode, or its count of rounds is one the till never writes.
std::optional<DecodedVerifier> decode_verifier(const Record& record) {
  if (record.iterations > max_stored_iterations) return std::nullopt;
  auto salt = base64_decode(record.salt);
  auto hash = base64_decode(record.hash);
  if (!salt || !hash) return std::nullopt;
  DecodedVerifier out;
  out.salt = std::move(*salt);
  out.hash = std::move(*hash);
  return out;
}

// A malformed PIN is a plain mismatch, not an error, so verify_pin counts it like any other wrong
// PIN. An error means the derivation itself failed.
Result<bool> pin_matches(std::string_view pin, const DecodedVerifier& verifier, std::uint32_t iterations) {
  if (!is_well_formed_pin(pin)) return false;
  auto key = derive_pin_key(pin, verifier.salt, iterations);
  if (!key) return std::move(key).take_error();
  return keys_equal(*key, verifier.hash);
}

}  // namespace

std::mutex& pin_store_lock() {
  static std::mutex lock;
  return lock;
}

Result<std::optional<Record>> read_record(VerifierStore& store) {
  auto text = store.get();
  if (!text) return std::move(text).take_error();
  if (!text->has_value()) return std::optional<Record>();
  auto record = parse_record(**text);
  platform::wipe(**text);
  if (record) return std::optional<Record>(std::move(*record));
  auto removed = store.remove();
  if (!removed) return std::move(removed).take_error();
  return std::optional<Record>();
}

Result<void> write_record(VerifierStore& store, const Record& record) { return store.set(serialize_record(record)); }

Result<void> store_pin_verifier(std::span<VerifierStore* const> stores, std::string_view user_id, std::string_view pin,
                                std::int64_t now_ms, std::uint32_t iterations) {
  if (user_id.empty() || !is_well_formed_pin(pin)) return error(std::string(not_a_pin_text));
  // The slow derivation runs before the lock is taken, so checks are not held up by it and a
  // failure here leaves the stores untouched.
  auto salt = random_salt(salt_size);
  if (!salt) return std::move(salt).take_error();
  auto key = derive_pin_key(pin, *salt, iterations);
  if (!key) return std::move(key).take_error();

  std::lock_guard lock(pin_store_lock());
  Record record;
  record.v = 1;
  record.userId = std::string(user_id);
  record.salt = base64_encode(*salt);
  record.hash = base64_encode(key->bytes.data(), key->bytes.size());
  record.iterations = iterations;
  record.pinLength = static_cast<std::uint8_t>(pin.size());
  record.createdAtMs = now_ms;
  platform::wipe(*salt);
  for (VerifierStore* store : stores) {
    if (auto written = write_record(*store, record); !written) return written;
  }
  return {};
}

Result<UnlockOutcome> verify_pin(const UnlockPolicy& policy, VerifierStore& store, std::string_view user_id,
                                 std::string_view pin, std::int64_t now_ms) {
  std::lock_guard lock(pin_store_lock());
  auto read = read_record(store);
  if (!read) return std::move(read).take_error();
  if (!read->has_value()) return UnlockOutcome::unavailable(UnavailableReason::noVerifier);
  Record& record = **read;
  // This comes before the age test, so another user's record is neither counted against nor
  // deleted, even when expired.
  if (record.userId != user_id) return UnlockOutcome::unavailable(UnavailableReason::otherUser);

  const std::int64_t age = saturating_sub(now_ms, record.createdAtMs);
  // Deletion for age comes before the wait, so an expired record goes even while locked. Ages from
  // -900,000 up to 86,399,999 ms pass under the till's policy.
  if (age < -clock_skew_ms || age >= policy.validity_ms)
    return delete_then(store, UnlockOutcome::unavailable(UnavailableReason::expired));
  // Refused attempts write nothing, so they do not lengthen the wait; at exactly lockedUntilMs an
  // attempt is let through.
  if (now_ms < record.lockedUntilMs) return UnlockOutcome::locked_out(record.lockedUntilMs);

  // The attempt is written down before the PIN is looked at, so stopping the
  // till in the middle of a check never spares an attempt.
  const std::uint32_t count =
      record.failures == std::numeric_limits<std::uint32_t>::max() ? record.failures : record.failures + 1;
  record.failures = count;
  record.lockedUntilMs =
      count < policy.lockout_after ? 0 : saturating_add(now_ms, wait_after(count, policy.lockout_after));
  // Going on after a failed write would allow uncounted guesses.
  if (auto written = write_record(store, record); !written) return std::move(written).take_error();

  const auto verifier = decode_verifier(record);
  if (!verifier) return delete_then(store, UnlockOutcome::unavailable(UnavailableReason::noVerifier));
  auto matches = pin_matches(pin, *verifier, record.iterations);
  // The attempt stays counted even though no comparison was made.
  if (!matches) return std::move(matches).take_error();
  if (*matches) {
    record.failures = 0;
    record.lockedUntilMs = 0;
    (void)write_record(store, record);  // the PIN was right: a lost reset only leaves the count standing
    return UnlockOutcome::unlocked();
  }
  // The wipe is judged after the match, so a right PIN at the tenth count still unlocks.
  if (count >= policy.wipe_after) return delete_then(store, UnlockOutcome::wiped());
  const std::uint32_t before_wait = count < policy.lockout_after ? policy.lockout_after - count : 0;
  return UnlockOutcome::wrong(before_wait, record.lockedUntilMs);
}

Result<UnlockOutcome> verify_offline_pin(VerifierStore& store, std::string_view user_id, std::string_view pin,
                                         std::int64_t now_ms) {
  return verify_pin(till_unlock_policy, store, user_id, pin, now_ms);
}

Result<void> clear_except_user(VerifierStore& store, std::optional<std::string_view> user_id) {
  std::lock_guard lock(pin_store_lock());
  // With no user the record is deleted unread, so a failing get does not stand in the way.
  if (!user_id) return store.remove();
  auto read = read_record(store);
  if (!read) return std::move(read).take_error();
  if (!read->has_value() || (*read)->userId == *user_id) return {};
  return store.remove();
}

Result<void> clear_if_user(VerifierStore& store, std::string_view user_id) {
  std::lock_guard lock(pin_store_lock());
  auto read = read_record(store);
  if (!read) return std::move(read).take_error();
  if (!read->has_value() || (*read)->userId != user_id) return {};
  return store.remove();
}

Result<std::optional<VerifierStatus>> read_verifier_status(VerifierStore& store) {
  std::lock_guard lock(pin_store_lock());
  auto read = read_record(store);
  if (!read) return std::move(read).take_error();
  if (!read->has_value()) return std::optional<VerifierStatus>();
  const Record& r = **read;
  return std::optional<VerifierStatus>(
      VerifierStatus{r.userId, r.pinLength, r.createdAtMs, r.failures, r.lockedUntilMs});
}

bool recovery_is_fresh(std::int64_t created_at_ms, std::int64_t now_ms) {
  const std::int64_t age = saturating_sub(now_ms, created_at_ms);
  return age >= -clock_skew_ms && age < recovery_fresh_ms;
}

}  // namespace tivra::offline_unlock
