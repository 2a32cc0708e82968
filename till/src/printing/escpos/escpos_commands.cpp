/*
 * Builds the non-raster bytes of a print job: the prefix that clears an interrupted job, CODE128
 * blocks and two-column text lines. code_block_for_label trims the code, then sends it to
 * append_code128 or writes it as filtered text, depending on whether it is all printable ASCII.
 * Lengths are counted in bytes throughout, and cuts and trims in UTF-8 text respect character
 * boundaries.
 */
#include "printing/escpos/escpos_commands.h"

#include <algorithm>

#include "core/utf8.h"

namespace tivra::printing {

namespace {

// The length goes out as a single byte. It includes the leading "{B", which leaves 253 bytes for
// the value.
constexpr std::size_t code128_max_data = 255;

bool printable_ascii(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// U+200B, the zero-width space, lies just outside the 2000 to 200A range and is not trimmed.
bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped; while it is a continuation byte the cut is inside a
  // character. For "aé" with limit 2 the cut moves back to 1 and leaves "a".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::vector<std::uint8_t> wrap_job_payload(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out;
  out.reserve(JOB_PREFIX_ZEROS + 2 + payload.size());
  // The zeros must come before ESC @, because a printer still waiting for raster data would
  // swallow the reset as pixels.
  out.assign(JOB_PREFIX_ZEROS, 0x00);
  out.push_back(0x1B);
  out.push_back(0x40);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

void append_code128(EscPosBuffer& buffer, std::string_view value) {
  buffer.append({0x1D, 0x68, 0x32, 0x1D, 0x77, 0x02, 0x1D, 0x48, 0x02, 0x1D, 0x6B, 0x49});
  std::vector<std::uint8_t> data = {'{', 'B'};
  for (unsigned char c : value) {
    // Bytes that cannot be encoded are skipped, so the barcode may hold less than the value.
    if (!printable_ascii(c)) continue;
    // A lone "{" would read as a code-set switch: an escaped brace that no
    // longer fits whole is left out, together with everything after it.
    const std::size_t needed = c == '{' ? 2 : 1;
    if (data.size() + needed > code128_max_data) break;
    data.push_back(c);
    if (c == '{') data.push_back(c);
  }
  buffer.data.push_back(static_cast<std::uint8_t>(data.size()));
  buffer.data.insert(buffer.data.end(), data.begin(), data.end());
}

void text_two_column_line(EscPosBuffer& buffer, std::string_view left, std::string_view right) {
  const std::size_t c = buffer.chars_per_line;
  // One column is kept for a space between the texts: with 32 columns and "12.50", the left text
  // gets 26. The test comes first because the unsigned subtraction would wrap. The right text is
  // never shortened, so a long one overruns the line.
  const std::size_t room = right.size() + 1 > c ? 0 : c - right.size() - 1;
  const std::string_view kept = utf8_prefix(left, room);
  const std::size_t used = kept.size() + right.size();
  buffer.append(kept);
  buffer.data.insert(buffer.data.end(), used < c ? c - used : 0, ' ');
  buffer.append(right);
  buffer.data.push_back(0x0A);
}

std::string_view trim_unicode_space(std::string_view text) {
  auto code_point_at = [&](std::size_t i, std::size_t& length) -> char32_t {
    length = utf8::sequence_length(text.substr(i));
    // A malformed byte counts as one U+FFFD, which is not white space, so trimming stops there.
    if (length == 0) {
      length = 1;
      return 0xFFFD;
    }
    return utf8::decode(text.substr(i), length);
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = 0;
    if (!is_unicode_space(code_point_at(begin, n))) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t n = 0;
    // The call sets n, so it has to stay to the left of the length check. That check stops at
    // stray continuation bytes, where the decoded character does not reach end.
    if (!is_unicode_space(code_point_at(start, n)) || start + n != end) break;
    end = start;
  }
  // The result is a view into the caller's text and must not outlive it.
  return text.substr(begin, end - begin);
}

std::vector<std::uint8_t> code_block_for_label(std::string_view code, std::size_t chars_per_line) {
  EscPosBuffer buffer(chars_per_line);
  buffer.append({0x1B, 0x40, 0x1B, 0x61, 0x01});
  const std::string_view trimmed = trim_unicode_space(code);
  // data is a member, so without std::move the return would copy it.
  if (trimmed.empty()) return std::move(buffer.data);
  if (std::all_of(trimmed.begin(), trimmed.end(),
                  [](char c) { return printable_ascii(static_cast<unsigned char>(c)); })) {
    append_code128(buffer, trimmed);
  } else {
    // Bytes from 0x80 up pass through, which keeps UTF-8 characters whole, while a tab inside the
    // code is dropped.
    for (unsigned char c : trimmed)
      if (c >= 0x20 && c != 0x7F) buffer.data.push_back(c);
    buffer.data.push_back(0x0A);
  }
  return std::move(buffer.data);
}

}  // namespace tivra::printing
