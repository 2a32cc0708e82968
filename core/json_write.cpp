/*
 * JSON text is appended straight to a string the caller owns; no tree of values is built. The
 * object and array writers hold a reference to that string, so it must outlive them, and they
 * track only whether a comma is due and whether the closing bracket is out. Each object member
 * goes through key(), which writes the separator and name and returns the buffer for the value.
 * Nesting works by giving that buffer to another writer, which must be closed before the outer one
 * continues. No destructor closes anything, so close() has to be called.
 */
#include "core/json_write.h"

#include <cmath>
#include <fmt/format.h>

#include "core/utf8.h"

namespace tivra::json {

namespace {

// Expects one byte; those from 0x20 up, other than quote and backslash, pass through unchanged.
void write_escaped_ascii(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      if (c < 0x20) {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
      } else {
        out += static_cast<char>(c);
      }
  }
}

}  // namespace

// `s` must not view into `out`: the reserve below may move the buffer before `s` is read.
void write_string(std::string& out, std::string_view s) {
  const bool valid = utf8::is_valid(s);
  // Kept in a named local because `text` may view it until the end of the function; valid input
  // makes no copy.
  const std::string repaired = valid ? std::string() : utf8::repaired(s);
  const std::string_view text = valid ? s : std::string_view(repaired);
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  // The bytes that need no escape (nearly all of them) go out in runs: a
  // catalogue page of a few hundred kilobytes is written here byte by byte
  // otherwise.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because where char is signed the bytes of a multi-byte UTF-8 character would be
    // negative and count as controls.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Copies the clean bytes from `run` up to the one to escape, then restarts after it. In `ab"c`
    // the quote at 2 flushes `ab`, and `run` becomes 3.
    out.append(text, run, i - run);
    write_escaped_ascii(out, c);
    run = i + 1;
  }
  // The tail after the last escape, or the whole text when nothing needed one.
  out.append(text, run);
  out += '"';
}

std::string string_literal(std::string_view s) {
  std::string out;
  write_string(out, s);
  return out;
}

void write_f64(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  std::string text = fmt::format("{}", v);
  // Keep a float recognisable as one ("2.0", not "2"), as JSON readers that
  // keep the number's kind expect.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  out += text;
}

ObjectWriter::ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

// Neither a repeated key nor a missing value is noticed; the caller must append exactly one value
// before the next member.
std::string& ObjectWriter::key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  write_string(out_, key);
  out_ += ':';
  return out_;
}

ObjectWriter& ObjectWriter::string_field(std::string_view k, std::string_view value) {
  write_string(key(k), value);
  return *this;
}

// An absent value is written as null, so the member is there either way.
ObjectWriter& ObjectWriter::optional_string_field(std::string_view k, const std::optional<std::string>& value) {
  if (value) write_string(key(k), *value);
  else key(k) += "null";
  return *this;
}

ObjectWriter& ObjectWriter::string_list_field(std::string_view k, const std::vector<std::string>& values) {
  std::string& out = key(k);
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    write_string(out, values[i]);
  }
  out += ']';
  return *this;
}

ObjectWriter& ObjectWriter::bool_field(std::string_view k, bool value) {
  key(k) += value ? "true" : "false";
  return *this;
}

ObjectWriter& ObjectWriter::optional_bool_field(std::string_view k, std::optional<bool> value) {
  key(k) += !value ? "null" : *value ? "true" : "false";
  return *this;
}

// Written digit by digit from the integer, so values beyond the 53 bits a double holds exactly
// stay exact.
ObjectWriter& ObjectWriter::u64_field(std::string_view k, std::uint64_t value) {
  key(k) += std::to_string(value);
  return *this;
}

ObjectWriter& ObjectWriter::i64_field(std::string_view k, std::int64_t value) {
  key(k) += std::to_string(value);
  return *this;
}

ObjectWriter& ObjectWriter::optional_u64_field(std::string_view k, std::optional<std::uint64_t> value) {
  key(k) += value ? std::to_string(*value) : "null";
  return *this;
}

ObjectWriter& ObjectWriter::optional_i64_field(std::string_view k, std::optional<std::int64_t> value) {
  key(k) += value ? std::to_string(*value) : "null";
  return *this;
}

ObjectWriter& ObjectWriter::f64_field(std::string_view k, double value) {
  write_f64(key(k), value);
  return *this;
}

ObjectWriter& ObjectWriter::null_field(std::string_view k) {
  key(k) += "null";
  return *this;
}

// The text is not checked or escaped; it must be one complete JSON value or the whole object is
// malformed.
ObjectWriter& ObjectWriter::raw_field(std::string_view k, std::string_view json_value) {
  key(k) += json_value;
  return *this;
}

// The flag makes a second call harmless, but members written after closing would land behind the
// brace.
void ObjectWriter::close() {
  if (closed_) return;
  closed_ = true;
  out_ += '}';
}

ArrayWriter::ArrayWriter(std::string& out) : out_(out) { out_ += '['; }

// Call once per element: each call after the first writes a comma, even if nothing is then
// appended.
std::string& ArrayWriter::element() {
  if (!first_) out_ += ',';
  first_ = false;
  return out_;
}

void ArrayWriter::close() {
  if (closed_) return;
  closed_ = true;
  out_ += ']';
}

}  // namespace tivra::json
