// The reading rules every print record follows, as one field-table reader.
//
// A record lists its fields in declared order, each with its key, whether it
// is required, optional (a std::optional member: null is none) or defaulted
// (the member's initial value), and whether the array form may leave it off.
// The object form takes the entries in the object's order (ascending byte
// order of the keys), passes over unknown keys, stops at the first bad value
// and then names the first missing required field in declared order; the
// array form fills field i from element i. The texts are the ones the page
// has always received, so they are kept word for word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"
#include "printing/records/enums.h"

namespace tivra::printing::read_rules {

// "invalid type: <value met>, expected <wanted>"
Error type_error(const json::Value& found, std::string_view wanted);
Error missing_field(std::string_view key);
// "invalid length <n>, expected <wanted>"
Error invalid_length(std::size_t n, std::string_view wanted);

Result<std::string> read_text(const json::Value& v);
Result<bool> read_flag(const json::Value& v);
Result<std::uint32_t> read_u32(const json::Value& v);
Result<double> read_f64(const json::Value& v);

// One enumeration: its texts in code order. `held` is set for a value that
// the report-row reader has held aside, where {"left":{}} reads as "left".
Result<std::uint8_t> read_enum(const json::Value& v, const std::string_view* texts, std::size_t count, bool held);

// How a value of each member type is read. Records specialise it with their
// own form choice (object, array, or the "struct X" type error).
template <class T>
struct ValueReader;

template <>
struct ValueReader<std::string> {
  static Result<std::string> read(const json::Value& v) { return read_text(v); }
};
template <>
struct ValueReader<bool> {
  static Result<bool> read(const json::Value& v) { return read_flag(v); }
};
template <>
struct ValueReader<std::uint32_t> {
  static Result<std::uint32_t> read(const json::Value& v) { return read_u32(v); }
};
template <>
struct ValueReader<double> {
  static Result<double> read(const json::Value& v) { return read_f64(v); }
};
template <>
struct ValueReader<PaperWidth> {
  static Result<PaperWidth> read(const json::Value& v) { return paper_width_from_value(v); }
};
template <>
struct ValueReader<LogoSize> {
  static Result<LogoSize> read(const json::Value& v) { return logo_size_from_value(v); }
};
template <>
struct ValueReader<ConnectionType> {
  static Result<ConnectionType> read(const json::Value& v) { return connection_type_from_value(v); }
};
template <>
struct ValueReader<Alignment> {
  static Result<Alignment> read(const json::Value& v) { return alignment_from_value(v); }
};

// A list: an array whose every element reads as T; the first bad element ends it.
template <class T>
struct ValueReader<std::vector<T>> {
  static Result<std::vector<T>> read(const json::Value& v) {
    if (!v.is_array()) return type_error(v, "a sequence");
    std::vector<T> list;
    list.reserve(v.size());
    for (const json::Value& element : v) {
      auto item = ValueReader<T>::read(element);
      if (!item.ok()) return std::move(item).take_error();
      list.push_back(std::move(item).value());
    }
    return list;
  }
};

// An optional member: null is none, anything else reads as T.
template <class T>
struct ValueReader<std::optional<T>> {
  static Result<std::optional<T>> read(const json::Value& v) {
    if (v.is_null()) return std::optional<T>();
    auto value = ValueReader<T>::read(v);
    if (!value.ok()) return std::move(value).take_error();
    return std::optional<T>(std::move(value).value());
  }
};

// A nested record: the object form for an object, the array form for an
// array, the type error naming `wanted` ("struct ReceiptItem") otherwise.
template <class T>
Result<T> read_record(const json::Value& v, Result<T> (*from_object)(const json::Value&),
                      Result<T> (*from_array)(const json::Value&), std::string_view wanted) {
  if (v.is_object()) return from_object(v);
  if (v.is_array()) return from_array(v);
  return type_error(v, wanted);
}

enum class Presence : std::uint8_t { required, optional, defaulted };
enum class ArrayEnd : std::uint8_t { must_be_given, may_leave_off };

template <class R>
struct Field {
  std::string_view key;
  Presence presence;
  ArrayEnd array_end;
  Result<void> (*read)(const json::Value& v, R& record);
};

template <class M>
struct is_optional : std::false_type {};
template <class M>
struct is_optional<std::optional<M>> : std::true_type {};

template <class R, class M>
R record_of(M R::*);
template <class R, class M>
M member_of(M R::*);

// One field of a record, read into `Member` by its member type. Optional
// presence goes with std::optional members and only with them.
template <auto Member>
constexpr auto field(std::string_view key, Presence presence, ArrayEnd array_end) {
  using R = decltype(record_of(Member));
  using M = decltype(member_of(Member));
  return Field<R>{key, presence, array_end, [](const json::Value& v, R& record) -> Result<void> {
                    auto value = ValueReader<M>::read(v);
                    if (!value.ok()) return std::move(value).take_error();
                    record.*Member = std::move(value).value();
                    return {};
                  }};
}

template <auto Member>
constexpr auto required(std::string_view key, ArrayEnd end = ArrayEnd::must_be_given) {
  static_assert(!is_optional<decltype(member_of(Member))>::value);
  return field<Member>(key, Presence::required, end);
}
template <auto Member>
constexpr auto optional(std::string_view key, ArrayEnd end) {
  static_assert(is_optional<decltype(member_of(Member))>::value);
  return field<Member>(key, Presence::optional, end);
}
template <auto Member>
constexpr auto defaulted(std::string_view key, ArrayEnd end = ArrayEnd::may_leave_off) {
  static_assert(!is_optional<decltype(member_of(Member))>::value);
  return field<Member>(key, Presence::defaulted, end);
}

// The object form. `object` must be a JSON object.
template <class R, std::size_t N>
Result<R> read_object(const json::Value& object, const std::array<Field<R>, N>& fields) {
  R record{};
  std::array<bool, N> set{};
  for (auto entry = object.begin(); entry != object.end(); ++entry) {
    const std::string& key = entry.key();
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].key != key) continue;
      auto read = fields[i].read(entry.value(), record);
      if (!read.ok()) return std::move(read).take_error();
      set[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].presence == Presence::required && !set[i]) return missing_field(fields[i].key);
  return record;
}

// The array form. `array` must be a JSON array whose elements from `first`
// on are the fields; `count_text` is the record's "struct X with N elements"
// and `too_long_text` what a longer array is told it should have been.
// Elements are read before the length is judged, so a bad element is
// reported ahead of a too-long array.
template <class R, std::size_t N>
Result<R> read_fields_from(const json::Value& array, std::size_t first, const std::array<Field<R>, N>& fields,
                           std::string_view count_text, std::string_view too_long_text) {
  R record{};
  const std::size_t given = array.size() - first;
  for (std::size_t i = 0; i < N; ++i) {
    if (i < given) {
      auto read = fields[i].read(array[first + i], record);
      if (!read.ok()) return std::move(read).take_error();
    } else if (fields[i].array_end == ArrayEnd::must_be_given) {
      return invalid_length(i, count_text);
    }
  }
  if (given > N) return invalid_length(given, too_long_text);
  return record;
}

// The array form of a record argument or of a record inside a list.
template <class R, std::size_t N>
Result<R> read_array(const json::Value& array, const std::array<Field<R>, N>& fields, std::string_view count_text) {
  return read_fields_from(array, 0, fields, count_text, "fewer elements in array");
}

}  // namespace tivra::printing::read_rules
