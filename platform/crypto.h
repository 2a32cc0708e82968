// The hashing and randomness the programs' own files need: SHA-256 of what
// is copied, PBKDF2 with HMAC-SHA-256 for the offline PIN's key, random
// bytes from the system, and a comparison whose time does not depend on
// where two secrets differ. On Linux through OpenSSL (crypto.cpp), on
// Windows through the system's CNG (windows/crypto.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/result.h"

namespace tivra::platform::crypto {

inline constexpr std::size_t sha256_size = 32;
using Sha256Digest = std::array<std::uint8_t, sha256_size>;

// A running SHA-256. A hash the system could not begin fails finish().
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  // The digest of everything given; the hash is used up.
  Result<Sha256Digest> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// PBKDF2 with HMAC-SHA-256 over `secret` and `salt`, filling `out`.
// Iterations count from 1 (0 counts as 1).
Result<void> pbkdf2_hmac_sha256(std::string_view secret, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                                std::span<std::uint8_t> out);

// Fills `out` from the system's random generator.
Result<void> random_bytes(std::span<std::uint8_t> out);

// Whether the `size` bytes at `a` and `b` are the same, in a time that
// depends on the size alone.
bool equal_in_constant_time(const void* a, const void* b, std::size_t size);

}  // namespace tivra::platform::crypto
