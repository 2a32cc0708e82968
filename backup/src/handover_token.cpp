/*
 * Makes the hand-over token, stores it in the pending update's state and later checks and removes
 * it there. Recording and taking both change the state through update_state and look at the
 * pending update again inside it, because it may have changed since the first read.
 */
#include "backup/src/handover_token.h"

#include <array>

#include "backup/src/state_file.h"
#include "platform/credential_store.h"
#include "platform/crypto.h"

namespace tivra::backup {

namespace {

constexpr std::size_t token_bytes = 32;

}  // namespace

Expected<std::string> make_handover_token() {
  std::array<std::uint8_t, token_bytes> bytes{};
  if (!platform::crypto::random_bytes(bytes))
    return BackupError::failed("the system's random source gave no hand-over token");
  static constexpr char digits[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    token.push_back(digits[b >> 4]);
    token.push_back(digits[b & 0x0F]);
  }
  platform::wipe_bytes(bytes.data(), bytes.size());
  return token;
}

bool handover_tokens_equal(std::string_view recorded, std::string_view offered) {
  // The fixed length is required of both sides, so two empty strings do not match.
  if (recorded.size() != token_bytes * 2 || offered.size() != recorded.size()) return false;
  return platform::crypto::equal_in_constant_time(recorded.data(), offered.data(), recorded.size());
}

Status record_handover_token(const std::filesystem::path& data_dir, const std::string& token) {
  if (!read_state(data_dir).pending) return {};
  return update_state(data_dir, [&](UpdateState& s) {
    if (s.pending) s.pending->handoverToken = token;
  });
}

bool take_handover_token(const std::filesystem::path& data_dir, std::string_view offered) {
  if (offered.empty()) return false;
  // This early look spares a state update when there is no token to take; the decision itself
  // falls inside the update below.
  const UpdateState now = read_state(data_dir);
  if (!now.pending || !now.pending->handoverToken) return false;
  bool matched = false;
  const Status written = update_state(data_dir, [&](UpdateState& s) {
    if (!s.pending || !s.pending->handoverToken) return;
    matched = handover_tokens_equal(*s.pending->handoverToken, offered);
    if (matched) s.pending->handoverToken.reset();
  });
  // A match counts just when its removal was written; otherwise the token would still be on record
  // and could serve again.
  return written.ok() && matched;
}

}  // namespace tivra::backup
