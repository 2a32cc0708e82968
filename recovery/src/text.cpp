#include "recovery/src/text.h"

#include "core/utf8.h"

namespace tivra::recovery {

namespace {

// The length of the white space that starts at text[i], or 0.
std::size_t space_at(std::string_view text, std::size_t i) {
  const std::size_t n = utf8::sequence_length(text.substr(i));
  if (n == 0) return 0;
  return utf8::is_white_space(utf8::decode(text.substr(i), n)) ? n : 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t n = space_at(text, start);
    if (n == 0) break;
    start += n;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last character.
    std::size_t first = end - 1;
    while (first > start && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) --first;
    if (space_at(text, first) != end - first) break;
    end = first;
  }
  return text.substr(start, end - start);
}

}  // namespace tivra::recovery
