#include "pin_store/pin_key.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tivra::offline_unlock {

namespace {

std::string openssl_reason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

PinKey::~PinKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

bool is_well_formed_pin(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  for (const char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

Result<std::vector<std::uint8_t>> random_salt(std::size_t size) {
  std::vector<std::uint8_t> salt(size);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    return error(fmt::format("the system's random generator gave no salt: {}", openssl_reason()));
  return salt;
}

Result<PinKey> derive_pin_key(std::string_view pin, const std::vector<std::uint8_t>& salt, std::uint32_t iterations) {
  PinKey key;
  // OpenSSL counts rounds in an int; no stored record reaches past that.
  const int rounds = iterations == 0 ? 1 : iterations > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(iterations);
  static const std::uint8_t no_salt = 0;
  const int ok = PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt.empty() ? &no_salt : salt.data(),
                                   static_cast<int>(salt.size()), rounds, EVP_sha256(),
                                   static_cast<int>(key.bytes.size()), key.bytes.data());
  if (ok != 1) return error(fmt::format("the PIN key could not be derived: {}", openssl_reason()));
  return key;
}

bool keys_equal(const PinKey& key, const std::vector<std::uint8_t>& stored) {
  if (stored.size() != pin_key_size) return false;
  return CRYPTO_memcmp(key.bytes.data(), stored.data(), pin_key_size) == 0;
}

}  // namespace tivra::offline_unlock
