// The bytes of the registry's strings, the same on every system: the
// Windows build hands them to the registry as they are, the store of our
// own keeps them in its files.
#include "core/utf8.h"
#include "platform/registry_values.h"

namespace tivra::platform::registry {

std::string utf16le_string_bytes(std::string_view text) {
  // `rest` below is a view into this copy, which must therefore live as long as the loop.
  const std::string valid = utf8::repaired(text);
  std::string out;
  auto unit = [&](std::uint16_t u) {
    out += static_cast<char>(u & 0xff);
    out += static_cast<char>(u >> 8);
  };
  std::string_view rest = valid;
  while (!rest.empty()) {
    const std::size_t n = utf8::sequence_length(rest);
    const char32_t cp = utf8::decode(rest, n);
    rest.remove_prefix(n);
    if (cp >= 0x10000) {
      // Beyond 16 bits a character becomes a surrogate pair: U+1F600 leaves 0xF600, which gives
      // D83D and DE00, stored as the bytes 3D D8 00 DE.
      const char32_t v = cp - 0x10000;
      unit(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
      unit(static_cast<std::uint16_t>(0xDC00 + (v & 0x3ff)));
    } else {
      unit(static_cast<std::uint16_t>(cp));
    }
  }
  // The closing zero unit is part of the value: "A" becomes 41 00 00 00, and an empty text two
  // zero bytes.
  unit(0);
  return out;
}

// Reads up to the first zero unit or the end of the bytes, so a missing terminator is accepted. An
// odd length or an unpaired surrogate gives nullopt.
std::optional<std::string> utf8_from_utf16le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    auto at = [&](std::size_t k) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[k]) |
                                        (static_cast<unsigned char>(bytes[k + 1]) << 8));
    };
    const std::uint16_t u = at(i);
    if (u == 0) break;
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      const std::uint16_t low = at(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // The reverse of the split above: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of `i` then passes over the low half.
      cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    }
    utf8::append(out, cp);
  }
  return out;
}

}  // namespace tivra::platform::registry
