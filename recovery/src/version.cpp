/*
 * Parses both texts into lists of numbers and lets the vectors' own ordering compare them, so
 * 1.10.0 is newer than 1.4.0, and 1.3.0-beta equals 1.3.0.
 */
#include "recovery/src/version.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace tivra::recovery {

namespace {

std::optional<std::vector<std::uint64_t>> version_numbers(std::string_view text) {
  text = text.substr(0, text.find_first_of("-+"));
  std::vector<std::uint64_t> numbers;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // Refuses an empty part ("1..2"), trailing characters ("1x") and a number beyond 64 bits,
    // which from_chars reports as an error.
    if (part.empty() || ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
    numbers.push_back(n);
    if (dot == std::string_view::npos) return numbers;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b) {
  auto x = version_numbers(a);
  auto y = version_numbers(b);
  if (!x || !y) return std::nullopt;
  return *x <=> *y;
}

}  // namespace tivra::recovery
