// The cryptography of PIN verifiers: what a well-formed PIN is, salts from
// the system's random generator, the key derived from a PIN (PBKDF2 with
// HMAC-SHA-256, 32 bytes) and its comparison in constant time. A derived key
// wipes itself when it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tivra::offline_unlock {

inline constexpr std::size_t pin_key_size = 32;

struct PinKey {
  std::array<std::uint8_t, pin_key_size> bytes{};

  PinKey() = default;
  PinKey(const PinKey&) = default;
  PinKey& operator=(const PinKey&) = default;
  ~PinKey();
};

// 4 to 8 characters, each an ASCII digit: nothing else is a PIN.
bool is_well_formed_pin(std::string_view pin);

// `size` bytes from the system's cryptographically secure generator.
Result<std::vector<std::uint8_t>> random_salt(std::size_t size);

// PBKDF2 (RFC 8018) with HMAC-SHA-256: the PIN's bytes as the password, the
// salt as it is (any length), `iterations` rounds (0 derives as 1).
Result<PinKey> derive_pin_key(std::string_view pin, const std::vector<std::uint8_t>& salt, std::uint32_t iterations);

// False unless `stored` is exactly 32 bytes; otherwise all 32 pairs are
// compared, so the time taken says nothing about where they differ.
bool keys_equal(const PinKey& key, const std::vector<std::uint8_t>& stored);

}  // namespace tivra::offline_unlock
