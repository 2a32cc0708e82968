// UTF-8 checks and repairs for text that comes from outside (devices, files,
// the page): nothing here throws on bad bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tivra::utf8 {

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool is_valid(std::string_view s);

// `s` with every ill-formed sequence replaced by U+FFFD (one per maximal
// ill-formed subpart, as the Unicode standard recommends).
std::string repaired(std::string_view s);

// The first `max_code_points` code points of `s` (the whole text when shorter).
// `s` must be valid UTF-8.
std::string_view prefix_code_points(std::string_view s, std::size_t max_code_points);

// Length of the well-formed sequence starting at s[0], or 0 when ill-formed.
std::size_t sequence_length(std::string_view s);

// Decodes one well-formed sequence at the start of `s` (see sequence_length).
char32_t decode(std::string_view s, std::size_t length);

// Appends the UTF-8 form of `cp` (a scalar value) to `out`.
void append(std::string& out, char32_t cp);

// True for the characters of Unicode's White_Space property.
bool is_white_space(char32_t cp);

// True when `s` holds nothing but white space (or nothing at all): a text
// of no-break or ideographic spaces is as blank as one of ASCII spaces. An
// ill-formed byte is not white space.
bool is_blank(std::string_view s);

}  // namespace tivra::utf8
