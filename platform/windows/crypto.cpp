// Hashing and randomness on Windows: the system's CNG (bcrypt.dll), so the
// Windows build carries no cryptographic library of its own. Each algorithm
// provider is opened once per process and kept.
#include "platform/crypto.h"

#include <windows.h>

#include <bcrypt.h>

#include <fmt/format.h>

namespace tivra::platform::crypto {

namespace {

std::string status_text(const char* what, NTSTATUS status) {
  return fmt::format("{} failed (status 0x{:08x})", what, static_cast<unsigned long>(status));
}

// The constructor cannot return an error, so it keeps the status of the open. Callers check status
// before they use handle.
struct Provider {
  BCRYPT_ALG_HANDLE handle = nullptr;
  NTSTATUS status = 0;
  Provider(const wchar_t* algorithm, ULONG flags) {
    status = ::BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, flags);
  }
  ~Provider() {
    if (handle != nullptr) ::BCryptCloseAlgorithmProvider(handle, 0);
  }
};

// The static is made on the first call, once even when threads race for it. A failed open is kept
// too, so later calls see the same status.
const Provider& sha256_provider() {
  static const Provider provider(BCRYPT_SHA256_ALGORITHM, 0);
  return provider;
}

const Provider& hmac_sha256_provider() {
  // BCryptDeriveKeyPBKDF2 needs a provider opened with the HMAC flag, so the plain SHA-256 one
  // cannot serve it.
  static const Provider provider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  return provider;
}

}  // namespace

// status holds the first failure, from opening the provider through each update; finish is where
// the caller learns of it.
struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  NTSTATUS status = 0;
  State() {
    status = sha256_provider().status;
    if (BCRYPT_SUCCESS(status)) status = ::BCryptCreateHash(sha256_provider().handle, &hash, nullptr, 0, nullptr, 0, 0);
  }
  ~State() {
    if (hash != nullptr) ::BCryptDestroyHash(hash);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));  // CNG only reads the input
  while (BCRYPT_SUCCESS(state_->status) && size > 0) {
    // CNG takes a 32-bit length, so longer input goes in pieces of at most 1 GiB: 2.5 GiB makes
    // three calls, of 1, 1 and 0.5 GiB.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    state_->status = ::BCryptHashData(state_->hash, bytes, chunk, 0);
    bytes += chunk;
    size -= chunk;
  }
}

Result<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  if (BCRYPT_SUCCESS(state_->status))
    state_->status = ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  if (!BCRYPT_SUCCESS(state_->status)) return error(status_text("SHA-256", state_->status));
  // From here a second finish returns an error and a later update does nothing.
  state_->status = STATUS_INVALID_HANDLE;  // used up
  return digest;
}

// The size of out sets the length of the derived key. An iteration count of 0 is run as 1.
Result<void> pbkdf2_hmac_sha256(std::string_view secret, std::span<const std::uint8_t> salt, std::uint32_t iterations,
                                std::span<std::uint8_t> out) {
  const Provider& hmac = hmac_sha256_provider();
  if (!BCRYPT_SUCCESS(hmac.status)) return error(status_text("opening HMAC-SHA-256", hmac.status));
  // CNG only reads the secret and the salt.
  const NTSTATUS status = ::BCryptDeriveKeyPBKDF2(
      hmac.handle, reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data())), static_cast<ULONG>(secret.size()),
      const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations == 0 ? 1 : iterations, out.data(),
      static_cast<ULONG>(out.size()), 0);
  if (!BCRYPT_SUCCESS(status)) return error(status_text("PBKDF2", status));
  return {};
}

Result<void> random_bytes(std::span<std::uint8_t> out) {
  const NTSTATUS status =
      ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) return error(status_text("the system's random generator", status));
  return {};
}

// Reads every byte even after a mismatch, so the time taken does not tell where the buffers
// differ. 0x41 against 0x43 leaves 0x02 in difference, which no later byte can clear.
bool equal_in_constant_time(const void* a, const void* b, std::size_t size) {
  const auto* x = static_cast<const volatile std::uint8_t*>(a);
  const auto* y = static_cast<const volatile std::uint8_t*>(b);
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < size; ++i) difference |= static_cast<std::uint8_t>(x[i] ^ y[i]);
  return difference == 0;
}

}  // namespace tivra::platform::crypto
