// What the fuzz targets check besides "does not crash": a reader that refuses
// an input says why, and a record it accepts comes back unchanged through its
// writer and the reader again. A broken check prints what broke and the text
// involved, then aborts, so libFuzzer keeps the input that broke it and the
// corpus replay under ctest fails on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void fault(std::string_view what, std::string_view text = {}) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!text.empty()) std::fprintf(stderr, "-- text --\n%.*s\n-- end --\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

inline void expect(bool holds, std::string_view what, std::string_view text = {}) {
  if (!holds) fault(what, text);
}

// A refusal is shown or logged somewhere; an empty reason is a fault.
inline void expect_reason(std::string_view reason) { expect(!reason.empty(), "a refusal without a reason"); }

// Reads `input` with `read` (text to an optional record, checking the reason
// of a refusal itself); when it accepts, the text `write` makes of the record
// must read back to an equal record. Answers the record read, if any.
template <class Read, class Write>
auto expect_round_trip(std::string_view input, Read read, Write write) -> decltype(read(input)) {
  auto first = read(input);
  if (!first) return first;
  const std::string text = write(*first);
  const auto again = read(text);
  expect(again.has_value(), "the reader refuses what the writer made of a record it accepted", text);
  expect(*again == *first, "a record changed on its way through the writer and the reader", text);
  return first;
}

}  // namespace tivra::fuzz
