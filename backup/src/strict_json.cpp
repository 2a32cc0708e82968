/*
 * Turns JSON text into a checked object and hands its fields out as typed values, throwing
 * DecodeError on the first thing that does not fit. Callers start with parse_object, fetch members
 * with find or require, then pass each value with its key to a typed reader, which uses the key
 * only to word the error. The readers convert nothing: a number in quotes is not a number here.
 */
#include "backup/src/strict_json.h"

#include <set>
#include <vector>

#include <fmt/format.h>

#include "core/json_read.h"

namespace tivra::backup::strict_json {
namespace {

constexpr int max_depth = 64;

[[noreturn]] void fail(std::string message) { throw DecodeError{std::move(message)}; }

[[noreturn]] void wrong_type(const char* key, const char* expected) {
  fail(fmt::format("invalid type for `{}`: expected {}", key, expected));
}

}  // namespace

Json parse_object(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") fail("a byte-order mark is not JSON");
  if (json::nesting_depth(text) > max_depth) fail("nested too deeply");
  // One set of names per object still open, innermost last, so {"a":{"a":1}} passes while
  // {"a":1,"a":2} is a duplicate.
  std::vector<std::set<std::string>> keys;
  std::string duplicate;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
          duplicate = parsed.get<std::string>();
        break;
      default:
        break;
    }
    // True keeps the value; a repeated key is only noted here, so malformed text is reported ahead
    // of a duplicate.
    return true;
  };
  // With exceptions off, a syntax error or trailing text gives a discarded value, which becomes a
  // DecodeError below.
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded()) fail("not one well-formed JSON value");
  if (!duplicate.empty()) fail(fmt::format("duplicate field `{}`", duplicate));
  if (!value.is_object()) fail("invalid type: expected an object");
  return value;
}

const Json* find(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

const Json& require(const Json& obj, const char* key) {
  const Json* v = find(obj, key);
  if (v == nullptr) fail(fmt::format("missing field `{}`", key));
  return *v;
}

std::string text(const Json& v, const char* key) {
  if (!v.is_string()) wrong_type(key, "a string");
  return v.get<std::string>();
}

// The parser stores only integers without a minus sign as unsigned, so -1 and 1.0 are both a wrong
// type, not a range error.
std::uint64_t unsigned_int(const Json& v, const char* key, std::uint64_t max) {
  if (!v.is_number_unsigned()) wrong_type(key, "an unsigned integer");
  const auto n = v.get<std::uint64_t>();
  if (n > max) fail(fmt::format("invalid value for `{}`: {} is out of range", key, n));
  return n;
}

// The parser holds 5 as unsigned and -5 as signed. Unsigned is tested first because
// is_number_integer accepts both, and a huge unsigned value read as int64 could turn negative and
// pass the range check.
std::int32_t signed_int32(const Json& v, const char* key) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT32_MAX)) fail(fmt::format("`{}` is out of range", key));
    return static_cast<std::int32_t>(n);
  }
  if (!v.is_number_integer()) wrong_type(key, "a signed integer");
  const auto n = v.get<std::int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) fail(fmt::format("`{}` is out of range", key));
  return static_cast<std::int32_t>(n);
}

bool boolean(const Json& v, const char* key) {
  if (!v.is_boolean()) wrong_type(key, "a boolean");
  return v.get<bool>();
}

UtcTime time(const Json& v, const char* key) {
  const std::string t = text(v, key);
  const auto parsed = parse_rfc3339(t);
  if (!parsed) fail(fmt::format("invalid value for `{}`: {} is no RFC 3339 date-time", key, t));
  return *parsed;
}

const Json& object(const Json& v, const char* key) {
  if (!v.is_object()) wrong_type(key, "an object");
  return v;
}

std::optional<std::string> optional_text(const Json& obj, const char* key) {
  const Json* v = find(obj, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  return text(*v, key);
}

std::string pretty(const OrderedJson& value) {
  return value.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace tivra::backup::strict_json
