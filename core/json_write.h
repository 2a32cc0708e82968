// Compact JSON writing for command answers, event payloads and the small files
// the programs keep: members in the order the caller writes them, no white
// space, and text that is never refused (ill-formed UTF-8 becomes U+FFFD, so a
// string read from a device cannot make an answer fail).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::json {

// Appends `s` as a JSON string literal: quote, backslash and the C0 controls
// escaped (\b \f \n \r \t, others as \u00xx), everything else as it is.
void write_string(std::string& out, std::string_view s);

// The JSON string literal of `s`.
std::string string_literal(std::string_view s);

// Appends a finite double in its shortest round-trip form; NaN and the
// infinities, which JSON cannot hold, are written as null.
void write_f64(std::string& out, double v);

// Writes the members of one object. The opening brace is written by the
// constructor and the closing one by close(); each member method writes the
// separating comma, the key, the colon and the value.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out);
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  ObjectWriter& string_field(std::string_view key, std::string_view value);
  ObjectWriter& optional_string_field(std::string_view key, const std::optional<std::string>& value);
  ObjectWriter& string_list_field(std::string_view key, const std::vector<std::string>& values);
  ObjectWriter& bool_field(std::string_view key, bool value);
  ObjectWriter& optional_bool_field(std::string_view key, std::optional<bool> value);
  ObjectWriter& u64_field(std::string_view key, std::uint64_t value);
  ObjectWriter& i64_field(std::string_view key, std::int64_t value);
  ObjectWriter& optional_u64_field(std::string_view key, std::optional<std::uint64_t> value);
  ObjectWriter& optional_i64_field(std::string_view key, std::optional<std::int64_t> value);
  ObjectWriter& f64_field(std::string_view key, double value);
  ObjectWriter& null_field(std::string_view key);
  // A value the caller has already written as JSON text.
  ObjectWriter& raw_field(std::string_view key, std::string_view json_value);
  // Writes the separator, the key and the colon, and hands back the buffer
  // for the caller to append the value itself.
  std::string& key(std::string_view key);

  void close();

 private:
  std::string& out_;
  bool first_ = true;
  bool closed_ = false;
};

// Writes the elements of one array: open in the constructor, close() at the end.
class ArrayWriter {
 public:
  explicit ArrayWriter(std::string& out);
  ArrayWriter(const ArrayWriter&) = delete;
  ArrayWriter& operator=(const ArrayWriter&) = delete;

  // Writes the separator and hands back the buffer for one element.
  std::string& element();
  void close();

 private:
  std::string& out_;
  bool first_ = true;
  bool closed_ = false;
};

}  // namespace tivra::json
