// The strict JSON reading that the library's files need: one object and
// nothing after it, no byte-order mark, a key twice in one object refused
// (nlohmann's own reader keeps the later one silently), and typed field
// readers whose errors name the field. Writing is the pretty form, two blanks
// per level, members in the order given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backup/src/utc_time.h"

namespace tivra::backup::strict_json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A decoding failure; `what()` is the reader's sentence.
struct DecodeError {
  std::string message;
};

// One JSON object; throws DecodeError. A leading byte-order mark is refused.
Json parse_object(std::string_view text);

// Field readers over a decoded object; each throws DecodeError.
const Json* find(const Json& obj, const char* key);  // nullptr when absent
const Json& require(const Json& obj, const char* key);
std::string text(const Json& v, const char* key);
std::uint64_t unsigned_int(const Json& v, const char* key, std::uint64_t max = UINT64_MAX);
std::int32_t signed_int32(const Json& v, const char* key);
bool boolean(const Json& v, const char* key);
UtcTime time(const Json& v, const char* key);
const Json& object(const Json& v, const char* key);
// Absent or null reads as none.
std::optional<std::string> optional_text(const Json& obj, const char* key);

// Pretty text: two blanks per level, no line feed after the last brace,
// ill-formed UTF-8 repaired rather than refused.
std::string pretty(const OrderedJson& value);

inline OrderedJson optional_value(const std::optional<std::string>& v) {
  return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

}  // namespace tivra::backup::strict_json
