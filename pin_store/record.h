// The PIN verifier record: what the till keeps of a user's PIN so the user
// can unlock offline, and its stored text. The recovery tool reads and
// rewrites the same text, so the form below binds both programs and every
// record stored by an earlier till must keep reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tivra::offline_unlock {

// Members in declaration order, which is also the order of the stored object
// and of the array form that the reader accepts.
struct Record {
  std::uint8_t v = 1;              // format version; written as 1, never checked
  std::string userId;              // the server's id of the PIN's owner
  std::string salt;                // standard padded base64 of the salt
  std::string hash;                // standard padded base64 of the 32-byte key
  std::uint32_t iterations = 0;    // PBKDF2 rounds that produced `hash`
  std::uint8_t pinLength = 0;      // digits of the PIN; reported, never checked
  std::int64_t createdAtMs = 0;    // when the record was made, ms since 1970
  std::uint32_t failures = 0;      // failed attempts since made or last unlocked
  std::int64_t lockedUntilMs = 0;  // no attempt is taken before this; 0 = none

  bool operator==(const Record&) const = default;
};

// The stored text: one compact JSON object with the nine members in order.
std::string serialize_record(const Record& record);

// Reads a stored text: one object (members in any order, unknown ones
// skipped, none missing or doubled) or one array of exactly nine values in
// member order, with nothing but white space around it. Numbers must be
// integers in their member's range. The error says what was wrong.
Result<Record> parse_record(std::string_view text);

}  // namespace tivra::offline_unlock
