/*
 * Writes a PIN record as JSON and reads it back without building a document tree. parse_record
 * feeds the text to a RecordReader, whose handlers find the member each value belongs to, check
 * its kind and range and store it in the record. A handler that returns false stops the parser,
 * and the first reason is kept. What can be judged only at the end, such as missing members, is
 * left to finish, which must therefore run after the parser.
 */
#include "pin_store/record.h"

#include <array>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/json_write.h"

namespace tivra::offline_unlock {

namespace {

enum class Kind { u8, u32, i64, text };

struct Member {
  const char* name;
  Kind kind;
};

// The order is part of the format, because the array form is matched by position. The put
// functions below also use these positions as fixed numbers (0 for `v`, 1 to 3 for the texts, 4
// for `iterations`, 6 for `createdAtMs`), so a change here must be made there too.
constexpr std::array<Member, 9> members{{{"v", Kind::u8},
                                         {"userId", Kind::text},
                                         {"salt", Kind::text},
                                         {"hash", Kind::text},
                                         {"iterations", Kind::u32},
                                         {"pinLength", Kind::u8},
                                         {"createdAtMs", Kind::i64},
                                         {"failures", Kind::u32},
                                         {"lockedUntilMs", Kind::i64}}};

std::string expectation(const Member& m) {
  switch (m.kind) {
    case Kind::u8:
      return fmt::format("member `{}` must be an integer from 0 to 255", m.name);
    case Kind::u32:
      return fmt::format("member `{}` must be an integer from 0 to 4294967295", m.name);
    case Kind::i64:
      return fmt::format("member `{}` must be a signed 64-bit integer", m.name);
    case Kind::text:
      return fmt::format("member `{}` must be a string", m.name);
  }
  return {};
}

// Reads the record straight from the parser's events, so a doubled member is
// seen (a parsed object would keep only one of them) and a number keeps the
// form it was written in. Values of unknown members are skipped at any depth.
class RecordReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put_other(); }
  bool boolean(bool) override { return put_other(); }
  bool number_integer(number_integer_t n) override {
    // The parser reports a number written with a minus sign here, so "-0" arrives as 0 and is
    // taken as unsigned.
    return n < 0 ? put_negative(n) : put_unsigned(static_cast<std::uint64_t>(n));
  }
  bool number_unsigned(number_unsigned_t n) override { return put_unsigned(n); }
  // A fraction or exponent makes a number a float, so 5.0 is refused for an integer member even
  // though its value is whole.
  bool number_float(number_float_t, const string_t&) override { return put_other(); }
  bool string(string_t& s) override { return put_text(s); }
  bool binary(binary_t&) override { return put_other(); }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    // Keys inside a skipped value are ignored, so a nested "salt" neither fills the member nor
    // counts as a double.
    if (depth_ != 1) return true;
    // Cleared first, so that the value of an unknown key has no target and is skipped.
    current_.reset();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (k != members[i].name) continue;
      // seen_ is set once a value has been stored, so the second key is caught before its value
      // can overwrite the first.
      if (seen_[i]) return fail(fmt::format("member `{}` is given twice", k));
      current_ = i;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (error_.empty()) error_ = fmt::format("not a PIN record: {}", e.what());
    return false;
  }

  Result<Record> finish() {
    if (!error_.empty()) return tivra::error(error_);
    // Checked before the members, so a short array is reported by its length and not as a missing
    // member.
    if (array_ && count_ != members.size())
      return tivra::error(fmt::format("the array form holds {} values, not nine", count_));
    for (std::size_t i = 0; i < members.size(); ++i)
      if (!seen_[i]) return tivra::error(fmt::format("member `{}` is missing", members[i].name));
    return record_;
  }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // The member that a value at the record's own level fills, if any.
  std::optional<std::size_t> target() {
    if (!array_) return current_;
    // Surplus values are still counted, so that finish can name the real number: eleven values are
    // reported as 11. Each value may ask for its target only once, or the positions would shift.
    if (count_ >= members.size()) {
      ++count_;
      return std::nullopt;
    }
    return count_++;
  }

  bool open(bool array) {
    if (depth_ == 0) {
      array_ = array;
      ++depth_;
      return true;
    }
    if (depth_ == 1) {
      // No member holds an object or array, so one opening where a member is expected is an error;
      // under an unknown key it is entered and skipped.
      if (auto i = target()) return fail(expectation(members[*i]));
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  // The common path of all plain values: `assign` gets the member's index and returns false when
  // the value does not fit, which becomes the member's expectation message.
  template <class Put>
  bool put(Put&& assign) {
    if (depth_ == 0) return fail("a PIN record is an object or an array");
    // Deeper values belong to a skipped one and must not reach target, which would count them as
    // array elements.
    if (depth_ > 1) return true;
    auto i = target();
    if (!i) return true;
    if (!assign(*i)) return fail(expectation(members[*i]));
    seen_[*i] = true;
    return true;
  }

  bool put_other() {
    // Refuses whatever member it meets, yet a null or boolean under an unknown key still passes,
    // as put returns before calling this.
    return put([](std::size_t) { return false; });
  }

  bool put_text(std::string& s) {
    return put([&](std::size_t i) {
      if (members[i].kind != Kind::text) return false;
      // Slot 0 stands for `v`, which is not a text and has been turned away above, so the null
      // pointer is not reached.
      std::string* fields[] = {nullptr, &record_.userId, &record_.salt, &record_.hash};
      *fields[i] = std::move(s);
      return true;
    });
  }

  bool put_unsigned(std::uint64_t n) {
    return put([&](std::size_t i) {
      switch (members[i].kind) {
        case Kind::u8:
          if (n > 255) return false;
          (i == 0 ? record_.v : record_.pinLength) = static_cast<std::uint8_t>(n);
          return true;
        case Kind::u32:
          if (n > std::numeric_limits<std::uint32_t>::max()) return false;
          (i == 4 ? record_.iterations : record_.failures) = static_cast<std::uint32_t>(n);
          return true;
        case Kind::i64:
          // Checked before the cast, as 9223372036854775808 fits the unsigned type but not the
          // signed one.
          if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
          (i == 6 ? record_.createdAtMs : record_.lockedUntilMs) = static_cast<std::int64_t>(n);
          return true;
        case Kind::text:
          return false;
      }
      return false;
    });
  }

  bool put_negative(std::int64_t n) {
    return put([&](std::size_t i) {
      // Only the two times may be negative; -1 for `failures` is refused with its range.
      if (members[i].kind != Kind::i64) return false;
      (i == 6 ? record_.createdAtMs : record_.lockedUntilMs) = n;
      return true;
    });
  }

  Record record_;
  std::array<bool, 9> seen_{};
  // Index of the member named by the latest key of the outer object; unused in the array form,
  // where count_ gives the position.
  std::optional<std::size_t> current_;
  bool array_ = false;
  std::size_t count_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

// parse_record insists on all nine members, so one left out here would make the stored text
// unreadable.
std::string serialize_record(const Record& r) {
  std::string out;
  json::ObjectWriter w(out);
  w.u64_field("v", r.v)
      .string_field("userId", r.userId)
      .string_field("salt", r.salt)
      .string_field("hash", r.hash)
      .u64_field("iterations", r.iterations)
      .u64_field("pinLength", r.pinLength)
      .i64_field("createdAtMs", r.createdAtMs)
      .u64_field("failures", r.failures)
      .i64_field("lockedUntilMs", r.lockedUntilMs);
  w.close();
  return out;
}

Result<Record> parse_record(std::string_view text) {
  // The reader would pass over a byte-order mark; the stored text never has one.
  if (text.starts_with("\xEF\xBB\xBF")) return tivra::error("not a PIN record: it begins with a byte-order mark");
  // The reader's state is not reset between texts, so each call needs a new one.
  RecordReader reader;
  // The returned flag can be dropped because a failure leaves its message in the reader. The last
  // argument makes the parser refuse anything but white space after the record.
  nlohmann::json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, true);
  return reader.finish();
}

}  // namespace tivra::offline_unlock
