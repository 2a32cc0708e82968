/*
 * Checks the form of a PIN, makes salts, derives keys and compares them, leaving the cryptography
 * itself to the platform layer. Failures there come back as errors with the reason added. The
 * functions share no state; a derived key travels in a PinKey.
 */
#include "pin_store/pin_key.h"

#include <fmt/format.h>

#include "platform/credential_store.h"
#include "platform/crypto.h"

namespace tivra::offline_unlock {

PinKey::~PinKey() { platform::wipe_bytes(bytes.data(), bytes.size()); }

bool is_well_formed_pin(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  for (const char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

Result<std::vector<std::uint8_t>> random_salt(std::size_t size) {
  std::vector<std::uint8_t> salt(size);
  if (auto filled = platform::crypto::random_bytes(salt); !filled)
    return error(fmt::format("the system's random generator gave no salt: {}", filled.error().message()));
  return salt;
}

Result<PinKey> derive_pin_key(std::string_view pin, const std::vector<std::uint8_t>& salt, std::uint32_t iterations) {
  PinKey key;
  // Both builds stop at the rounds an int holds, as OpenSSL counts them, so
  // a record derives the same key on either system.
  const std::uint32_t rounds = iterations > 0x7FFFFFFFu ? 0x7FFFFFFFu : iterations;
  if (auto derived = platform::crypto::pbkdf2_hmac_sha256(pin, salt, rounds, key.bytes); !derived)
    return error(fmt::format("the PIN key could not be derived: {}", derived.error().message()));
  // PinKey declares copy operations and so has no move: the result holds its own copy, and the
  // destructor wipes this local one.
  return key;
}

bool keys_equal(const PinKey& key, const std::vector<std::uint8_t>& stored) {
  // The comparison reads 32 bytes from both sides, so a shorter stored key must be turned away
  // first.
  if (stored.size() != pin_key_size) return false;
  return platform::crypto::equal_in_constant_time(key.bytes.data(), stored.data(), pin_key_size);
}

}  // namespace tivra::offline_unlock
