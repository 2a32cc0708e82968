// Registry values of our own: the programs keep one-shot values under the
// per-user RunOnce key and read the product's uninstall entry. On Windows
// the store is the registry itself (windows/registry_values.cpp); on Linux a
// small store stands in for it. There each key is one file under the user's
// config folder, holding its values with their type and their bytes exactly
// as the registry keeps them (strings as UTF-16LE with a terminating zero
// code unit), and is rewritten whole and atomically under a lock of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tivra::platform::registry {

enum class ValueType : std::uint32_t {
  none = 0,
  sz = 1,
  expand_sz = 2,
  binary = 3,
  dword = 4,
  multi_sz = 7,
  qword = 11,
};

struct Value {
  ValueType type = ValueType::none;
  std::string data;  // the value's bytes
  friend bool operator==(const Value&, const Value&) = default;
};

// The bytes of a REG_SZ: UTF-16LE code units and one zero unit (ill-formed
// UTF-8 is repaired first). Its size is twice the units plus two.
std::string utf16le_string_bytes(std::string_view utf8_text);
// Back: the text before the first zero unit; none when the bytes are no
// UTF-16 (odd length or a lone surrogate).
std::optional<std::string> utf8_from_utf16le(std::string_view bytes);

// The folder of the store: "registry" in the user's config folder (APPDATA,
// or $XDG_CONFIG_HOME, or ~/.config); none when nothing names it. On
// Windows: the hive's name, "HKEY_CURRENT_USER".
std::optional<std::filesystem::path> default_root();

// One hive: on Linux a folder of key files, on Windows "HKEY_CURRENT_USER"
// or "HKEY_LOCAL_MACHINE" (any other root fails every call).
class Store {
 public:
  explicit Store(std::filesystem::path root) : root_(std::move(root)) {}

  // Key paths use '\' between their parts and, as on Windows, compare
  // without regard to ASCII case; so do value names.
#if !defined(_WIN32)
  std::filesystem::path key_file(std::string_view key) const;
#endif

  // None when the key or the value does not exist.
  Result<std::optional<Value>> get(std::string_view key, std::string_view name) const;
  // Creates the key when missing and replaces a value of the same name.
  Result<void> set(std::string_view key, std::string_view name, const Value& value);
  // False when there was no such value (or key).
  Result<bool> remove(std::string_view key, std::string_view name);
  // The names of the key's values, in the order they were first set (on
  // Windows, in the registry's own order).
  Result<std::vector<std::string>> names(std::string_view key) const;

  Result<void> set_string(std::string_view key, std::string_view name, std::string_view text);

 private:
  std::filesystem::path root_;
};

}  // namespace tivra::platform::registry
