/*
 * Holds the value readers and error texts on which the record readers are built. Each reader
 * checks the JSON kind first and returns either the value or an error naming what was expected,
 * with no conversion from text to number or flag. Enumerations are read as an index into a table
 * of texts that the caller passes in.
 */
#include "printing/records/read_rules.h"

#include <fmt/format.h>
#include <limits>

namespace tivra::printing::read_rules {

Error type_error(const json::Value& found, std::string_view wanted) {
  return error(json::invalid_type_text(found, wanted));
}

Error missing_field(std::string_view key) { return error(fmt::format("missing field `{}`", key)); }

Error invalid_length(std::size_t n, std::string_view wanted) {
  return error(fmt::format("invalid length {}, expected {}", n, wanted));
}

Result<std::string> read_text(const json::Value& v) {
  if (!v.is_string()) return type_error(v, "a string");
  return v.get_ref<const std::string&>();
}

Result<bool> read_flag(const json::Value& v) {
  if (!v.is_boolean()) return type_error(v, "a boolean");
  return v.get<bool>();
}

Result<std::uint32_t> read_u32(const json::Value& v) {
  // This test must come first, because is_number_integer also holds for unsigned numbers: 5 would
  // otherwise reach the signed branch and be refused there.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // 4294967295 is the largest number accepted; without this check the cast would wrap 4294967296
    // to 0.
    if (n > std::numeric_limits<std::uint32_t>::max())
      return error(fmt::format("invalid value: integer `{}`, expected u32", n));
    return static_cast<std::uint32_t>(n);
  }
  if (v.is_number_integer()) {
    // The parser gives "-0" the negative kind; it is still the integer 0.
    const auto n = v.get<std::int64_t>();
    if (n == 0) return std::uint32_t{0};
    return error(fmt::format("invalid value: integer `{}`, expected u32", n));
  }
  // A number written with a fraction ends up here even if it is whole, so 2.0 is a type error.
  return type_error(v, "u32");
}

Result<double> read_f64(const json::Value& v) {
  // Whole numbers are taken as well as fractions. Unsigned ones go first, since a value above the
  // int64_t range would turn negative in the signed branch.
  if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
  if (v.is_number_float()) return v.get<double>();
  return type_error(v, "f64");
}

namespace {

// "`a` or `b`" for two choices, "one of `a`, `b`, `c`" for more.
std::string choices_text(const std::string_view* texts, std::size_t count) {
  if (count == 2) return fmt::format("`{}` or `{}`", texts[0], texts[1]);
  std::string list = "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += ", ";
    list += fmt::format("`{}`", texts[i]);
  }
  return list;
}

// The index is returned in a uint8_t, so a table may hold at most 256 texts. The comparison is
// exact: "USB" does not match "usb".
Result<std::uint8_t> match_variant(const std::string& name, const std::string_view* texts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (texts[i] == name) return static_cast<std::uint8_t>(i);
  return error(fmt::format("unknown variant `{}`, expected {}", name, choices_text(texts, count)));
}

}  // namespace

Result<std::uint8_t> read_enum(const json::Value& v, const std::string_view* texts, std::size_t count, bool held) {
  if (v.is_string()) return match_variant(v.get_ref<const std::string&>(), texts, count);
  if (!v.is_object()) return type_error(v, "string or map");
  // Refuses {} as well as two or more keys, and so makes begin() below valid.
  if (v.size() != 1) return error("invalid value: map, expected map with a single key");
  const auto entry = v.begin();
  // The key is judged before its value, so an unknown name with a wrong value is reported as an
  // unknown variant.
  auto code = match_variant(entry.key(), texts, count);
  if (!code.ok()) return code;
  const json::Value& unit = entry.value();
  // The empty object passes only when `held` is true; {"left":{}} is otherwise a type error, and
  // {"left":1} is one in both cases.
  const bool empty_map = unit.is_object() && unit.empty();
  if (!unit.is_null() && !(held && empty_map)) return type_error(unit, "unit");
  return code;
}

}  // namespace tivra::printing::read_rules
