/*
 * Checks, decodes, encodes and repairs UTF-8 held in byte strings. sequence_length holds the rules
 * for what is well-formed; validation, repair, cutting and the blank test walk the text by the
 * lengths it returns, where 0 means ill-formed. A length must be checked before decode gets it,
 * because decode does not test the bytes itself. No state is kept between calls.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace tivra::utf8 {

std::size_t sequence_length(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  // C0 and C1 are left out because they could encode nothing above U+007F, which one byte holds.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // E0 9F BF would give U+07FF, which fits in two bytes, so the second byte starts at A0.
    if (c == 0xE0) lo = 0xA0;  // no overlongs
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the second byte is read: a sequence cut off by the end of the text counts as
  // ill-formed.
  if (s.size() < n) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

char32_t decode(std::string_view s, std::size_t n) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  switch (n) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_valid(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    // Plain ASCII, most of any text the till handles, eight bytes at a time.
    std::uint64_t eight;
    if (at + sizeof eight <= s.size()) {
      std::memcpy(&eight, s.data() + at, sizeof eight);
      // A set top bit marks a non-ASCII byte. Without one the block ends on a character boundary,
      // so it can be skipped whole.
      if ((eight & 0x8080808080808080ull) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    const std::size_t n = sequence_length(s.substr(at));
    if (n == 0) return false;
    at += n;
  }
  return true;
}

// Length of the maximal ill-formed subpart at the start of `s`: the lead byte
// plus any continuation bytes that could still have belonged to it.
static std::size_t ill_formed_length(std::string_view s) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  std::size_t want = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
  std::size_t i = 1;
  for (; i < want && i < s.size(); ++i) {
    // A prefix is only kept together while it could still be well-formed.
    std::string probe(s.substr(0, i + 1));
    // The padding stands for bytes not yet looked at. For E2 82 41 the probe E2 82 80 passes and
    // E2 82 41 fails, so the length is 2; for ED A0 80 the first probe already fails and the
    // length is 1.
    probe.append(want - i - 1, '\x80');
    if (sequence_length(probe) == 0) break;
  }
  return i;
}

std::string repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const std::size_t n = sequence_length(s);
    if (n > 0) {
      out.append(s.substr(0, n));
      s.remove_prefix(n);
    } else {
      out += "\xEF\xBF\xBD";
      s.remove_prefix(ill_formed_length(s));
    }
  }
  return out;
}

std::string_view prefix_code_points(std::string_view s, std::size_t max_code_points) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < max_code_points && pos < s.size(); ++count) {
    const std::size_t n = sequence_length(s.substr(pos));
    // An ill-formed byte counts as one code point, so the walk still moves on.
    pos += n == 0 ? 1 : n;
  }
  return s.substr(0, pos);
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool is_blank(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = sequence_length(s);
    if (n == 0 || !is_white_space(decode(s, n))) return false;
    s.remove_prefix(n);
  }
  return true;
}

}  // namespace tivra::utf8
