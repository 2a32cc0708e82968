// Arbitrary bytes as the two places a request carries the bridge's token: a
// Cookie header and a URL query. The first line is the name asked for, the
// rest the header or the query. A value either reader answers must be one
// pair's value as the input spells it (no separator inside, no blanks around
// it), under exactly the name asked for, and the first such pair's.
#include <optional>
#include <string>

#include "shell/bridge/bridge_access.h"
#include "tools/fuzz/fuzz_checks.h"

namespace {

using tivra::fuzz::expect;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of the first pair named `name`, found by splitting the input
// apart from the reader.
std::optional<std::string_view> first_value(std::string_view text, char separator, std::string_view name) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    const std::string_view pair = text.substr(start, end - start);
    if (const auto eq = pair.find('='); eq != std::string_view::npos && trimmed(pair.substr(0, eq)) == name)
      return trimmed(pair.substr(eq + 1));
    start = end + 1;
  }
  return std::nullopt;
}

void check(std::string_view text, char separator, std::string_view name, const std::optional<std::string>& read) {
  const auto expected = first_value(text, separator, name);
  if (!read) {
    expect(!expected, "the reader misses a pair of the name asked for", text);
    return;
  }
  expect(text.find(*read) != std::string_view::npos, "the reader answers a value its input does not hold", text);
  expect(read->find(separator) == std::string::npos, "a value runs over into the next pair", text);
  expect(trimmed(*read) == *read, "a value keeps the blanks around it", text);
  expect(expected && *expected == *read, "the reader answers another value than the first pair's", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = tivra::fuzz::bytes_of(data, size);
  const auto end = input.find('\n');
  const std::string_view name = input.substr(0, end);
  const std::string_view text = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  check(text, ';', name, tivra::till::shell::cookie_value(text, name));
  check(text, '&', name, tivra::till::shell::query_value(text, name));
  return 0;
}
