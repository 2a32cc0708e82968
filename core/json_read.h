// Parsing JSON that comes from outside (the page, files) into nlohmann's
// value: objects keep each key once (the later duplicate wins) and present
// their members in ascending byte order of the keys; numbers keep their kind
// (unsigned, negative, float). The nesting depth is bounded before parsing, so
// no input can exhaust the stack.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.h"

namespace tivra::json {

using Value = nlohmann::json;

inline constexpr int default_max_depth = 128;

// Parses `text` as one JSON value; the error names what was wrong.
Result<Value> parse(std::string_view text, int max_depth = default_max_depth);

// The deepest nesting of arrays and objects in `text` (strings are skipped);
// used to refuse over-deep input before building any value.
int nesting_depth(std::string_view text);

// The JSON type words that reader errors use: "null", "a boolean", ...
const char* kind_name(const Value& v);

// How a reader names a value it met: "string \"x\"", "integer `5`", ...
std::string describe_value(const Value& v);
// "invalid type: <found>, expected <wanted>", with the value met described as
// describe_value does.
std::string invalid_type_text(const Value& found, std::string_view wanted);

}  // namespace tivra::json
