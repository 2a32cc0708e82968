/*
 * Outside text becomes a JSON value in two passes, and values of the wrong kind are worded for
 * error messages. parse() has nesting_depth() scan the raw characters first, so only text within
 * the limit reaches nlohmann's parser, and a parse failure comes back as an error, not an
 * exception. The describing functions take a value already built and borrow the number and string
 * writers of the output side.
 */
#include "core/json_read.h"

#include <fmt/format.h>

#include "core/json_write.h"

namespace tivra::json {

// Brackets are counted, not matched, so malformed text gets an answer too: `[}` goes to 1 and back
// to 0.
int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      // Whatever follows a backslash is passed over, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        // Stopping at zero keeps stray closers from hiding later depth: `]][[` gives 2, not 0.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<Value> parse(std::string_view text, int max_depth) {
  // A depth equal to the limit still passes.
  if (nesting_depth(text) > max_depth) return error(fmt::format("JSON nested deeper than {} levels", max_depth));
  Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) {
    // Parse again with exceptions only to learn what was wrong.
    try {
      Value ignored = Value::parse(text.begin(), text.end());
      (void)ignored;
    } catch (const nlohmann::json::exception& e) {
      // Not only parse_error: a number too large for a double ("1e999") is
      // reported as out_of_range, and must not escape as a crash.
      return error(e.what());
    }
    return error("invalid JSON");
  }
  return v;
}

const char* kind_name(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return "a boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return "an integer";
    case Value::value_t::number_float:
      return "a floating point number";
    case Value::value_t::string:
      return "a string";
    case Value::value_t::array:
      return "an array";
    case Value::value_t::object:
      return "an object";
    default:
      return "a value";
  }
}

std::string describe_value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case Value::value_t::number_unsigned:
      // Read as unsigned, since a value above the signed 64-bit maximum would otherwise print as
      // negative.
      return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Value::value_t::number_integer:
      return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Value::value_t::number_float: {
      std::string text;
      // Goes through write_f64 so that 2.0 reads `2.0` and cannot be mistaken for an integer.
      write_f64(text, v.get<double>());
      return fmt::format("floating point `{}`", text);
    }
    case Value::value_t::string:
      return "string " + string_literal(v.get_ref<const std::string&>());
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type_text(const Value& found, std::string_view wanted) {
  return fmt::format("invalid type: {}, expected {}", describe_value(found), wanted);
}

}  // namespace tivra::json
