// Standard base64 (RFC 4648 alphabet, "=" padding) as the PIN records hold
// salts and keys. Decoding is strict: the length must be a multiple of four,
// padding canonical, and the unused bits of the last character zero, so each
// byte string has exactly one accepted text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::offline_unlock {

std::string base64_encode(const std::uint8_t* data, std::size_t size);
std::string base64_encode(const std::vector<std::uint8_t>& bytes);

// None when `text` is not canonical standard base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tivra::offline_unlock
