/*
 * Looks up one member of a call's arguments and checks its JSON type before reading it, so a wrong
 * type ends in an ArgError, not in a conversion. The readers share arg_member for the lookup:
 * where it gives null, the required ones throw the missing-key error and the optional ones return
 * an empty optional.
 */
#include "kernel/args.h"

#include <fmt/format.h>
#include <limits>

#include "core/json_write.h"

namespace tivra::till {

const json::Value* arg_member(const Invoke& invoke, std::string_view key) {
  if (!invoke.args.is_object()) return nullptr;
  auto it = invoke.args.find(std::string(key));
  return it == invoke.args.end() ? nullptr : &*it;
}

void throw_missing_key(const Invoke& invoke, std::string_view key) {
  throw ArgError(std::string(key), fmt::format("command {} missing required key {}", invoke.command, key));
}

std::string decode_string_arg(const Invoke& invoke, std::string_view key) {
  const json::Value* v = arg_member(invoke, key);
  if (v == nullptr) throw_missing_key(invoke, key);
  if (!v->is_string()) throw ArgError(std::string(key), json::invalid_type_text(*v, "a string"));
  return v->get<std::string>();
}

std::optional<std::string> decode_optional_string_arg(const Invoke& invoke, std::string_view key) {
  const json::Value* v = arg_member(invoke, key);
  // An explicit null counts as absent here, whereas decode_string_arg rejects it as a wrong type.
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw ArgError(std::string(key), json::invalid_type_text(*v, "a string"));
  return v->get<std::string>();
}

std::optional<bool> decode_optional_bool_arg(const Invoke& invoke, std::string_view key) {
  const json::Value* v = arg_member(invoke, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) throw ArgError(std::string(key), json::invalid_type_text(*v, "a boolean"));
  return v->get<bool>();
}

std::uint32_t decode_u32_arg(const Invoke& invoke, std::string_view key) {
  const json::Value* v = arg_member(invoke, key);
  if (v == nullptr) throw_missing_key(invoke, key);
  // A non-negative integer may be stored as signed, so both forms are accepted.
  if (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0)) {
    // Read at 64 bits so the range is checked before narrowing: 4294967295 passes, while
    // 4294967296 throws instead of wrapping to 0.
    const auto n = v->get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max())
      throw ArgError(std::string(key), fmt::format("invalid value: integer `{}`, expected u32", n));
    return static_cast<std::uint32_t>(n);
  }
  // Only negative integers are left here, so -1 is reported as a bad value; a string or a fraction
  // falls through to the type error.
  if (v->is_number_integer())
    throw ArgError(std::string(key), fmt::format("invalid value: integer `{}`, expected u32", v->get<std::int64_t>()));
  throw ArgError(std::string(key), json::invalid_type_text(*v, "u32"));
}

std::optional<std::uint64_t> decode_optional_u64_arg(const Invoke& invoke, std::string_view key) {
  const json::Value* v = arg_member(invoke, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  // No upper check is needed, since the value is returned at the 64 bits it is read with.
  if (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0))
    return v->get<std::uint64_t>();
  if (v->is_number_integer())
    throw ArgError(std::string(key), fmt::format("invalid value: integer `{}`, expected u64", v->get<std::int64_t>()));
  throw ArgError(std::string(key), json::invalid_type_text(*v, "u64"));
}

}  // namespace tivra::till
