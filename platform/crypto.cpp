/*
 * Runs hashing, key derivation and random bytes through OpenSSL and turns a failure into an error
 * that carries OpenSSL's own reason. A hash keeps an `ok` flag from construction through update()
 * to finish(), so a caller checks for failure once, at the end. The other functions keep no state
 * between calls.
 */
#include "platform/crypto.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tivra::platform::crypto {

namespace {

std::string openssl_reason() {
  // Takes the oldest queued error and drops the rest, so a later failure on this thread does not
  // report leftovers.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Must stay declared after `ctx`: members are initialised in order, and this one reads it.
  bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
  if (state_->ok) state_->ok = EVP_DigestUpdate(state_->ctx, data, size) == 1;
}

Result<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  unsigned int size = 0;
  if (!state_->ok || EVP_DigestFinal_ex(state_->ctx, digest.data(), &size) != 1 || size != digest.size())
    return error(fmt::format("SHA-256 failed: {}", openssl_reason()));
  // Marks the hash as used up: a second finish() fails and a later update() does nothing.
  state_->ok = false;
  return digest;
}

Result<void> pbkdf2_hmac_sha256(std::string_view secret, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                                std::span<std::uint8_t> out) {
  // OpenSSL counts rounds in an int; no stored record reaches past that.
  const int rounds = iterations == 0 ? 1 : iterations > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(iterations);
  static const std::uint8_t no_salt = 0;
  // The data pointer of an empty span may be null, so an empty salt passes a real address with
  // length 0.
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.empty() ? &no_salt : salt.data(),
                        static_cast<int>(salt.size()), rounds, EVP_sha256(), static_cast<int>(out.size()),
                        out.data()) != 1)
    return error(fmt::format("PBKDF2 failed: {}", openssl_reason()));
  return {};
}

Result<void> random_bytes(std::span<std::uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
    return error(fmt::format("the system's random generator failed: {}", openssl_reason()));
  return {};
}

bool equal_in_constant_time(const void* a, const void* b, std::size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

}  // namespace tivra::platform::crypto
