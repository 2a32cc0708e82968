// Reading the arguments of one command call.
//
// Each reader takes the member under its camel-case key from the call's
// arguments object and either gives the value or throws ArgError with the
// reader's reason; the dispatcher turns that into "invalid args `<key>` for
// command `<name>`: <reason>" and the command does not run. A command reads
// all its arguments, in the order of its table entry, before it does anything.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kernel/dispatcher.h"

namespace tivra::till {

struct ArgError : std::runtime_error {
  ArgError(std::string arg, std::string reason) : std::runtime_error(reason), key(std::move(arg)) {}
  std::string key;
};

// The member under `key`, or null when the key is missing.
const json::Value* arg_member(const Invoke& invoke, std::string_view key);

// Throws the missing-required-key reason: "command <name> missing required key <key>".
[[noreturn]] void throw_missing_key(const Invoke& invoke, std::string_view key);

std::string decode_string_arg(const Invoke& invoke, std::string_view key);
std::optional<std::string> decode_optional_string_arg(const Invoke& invoke, std::string_view key);
std::optional<bool> decode_optional_bool_arg(const Invoke& invoke, std::string_view key);
std::uint32_t decode_u32_arg(const Invoke& invoke, std::string_view key);
std::optional<std::uint64_t> decode_optional_u64_arg(const Invoke& invoke, std::string_view key);

// Reads a required argument with a record's reader: `read` takes the JSON
// value and answers a Result, whose error becomes the ArgError's reason, so
// a malformed record is answered like any other bad argument.
template <class Read>
auto decode_record_arg(const Invoke& invoke, std::string_view key, Read&& read) {
  const json::Value* v = arg_member(invoke, key);
  if (v == nullptr) throw_missing_key(invoke, key);
  auto result = read(*v);
  if (!result.ok()) throw ArgError(std::string(key), result.error().message());
  return std::move(result).value();
}

}  // namespace tivra::till
