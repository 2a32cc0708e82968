// Checking that a downloaded package was signed by the maker: minisign's
// public-key and signature files, verified with libsodium. Both of minisign's
// forms are accepted: the prehashed one ("ED", the Ed25519 signature covers
// the BLAKE2b-512 hash of the file) that minisign makes by default, and the
// legacy one ("Ed", over the file itself). The global signature over the
// signature and its trusted comment must verify too, so the comment cannot be
// changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tivra::safe_update {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// Reads the key from the text of a minisign public-key file: its first line
// that is not an "untrusted comment" holds the key.
Result<MinisignKey> read_minisign_key(std::string_view key_file_text);

// Standard base64 (with padding, white space around it trimmed) of UTF-8
// text; the form in which the settings and the update document carry the
// key and signature files.
Result<std::string> decode_base64_text(std::string_view text);

// Every failure names the signature ("the signature ..."), so callers can
// tell it from a failed transfer.
Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file_text,
                             std::span<const std::uint8_t> data);

}  // namespace tivra::safe_update
