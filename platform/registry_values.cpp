/*
 * Keeps registry-like values in JSON files, one file per key, with the data written as hex. A
 * change loads the whole list, edits it in memory and saves it whole, all under the key's lock, so
 * two programs changing one key do not lose each other's values. Reads take no lock. Names of keys
 * and values are compared without regard to ASCII case.
 */
#include "platform/registry_values.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/paths.h"

namespace tivra::platform::registry {
namespace {

using Json = nlohmann::ordered_json;

struct NamedValue {
  std::string name;
  Value value;
};

// Folds A to Z by hand, so the result does not depend on the locale and the bytes of UTF-8 letters
// stay as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string hex_of(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // The bytes must be unsigned here: a negative char would index outside `digits`.
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Accepts what hex_of() writes: "1f" gives 1 * 16 + 15 = 31, while "1F" or an odd number of digits
// gives nullopt.
std::optional<std::string> bytes_of_hex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

Result<std::vector<NamedValue>> load(const std::filesystem::path& file) {
  bool missing = false;
  auto text = read_file(file, &missing);
  if (!text) {
    // A key never written has no file and reads as an empty list; any other failure to read is an
    // error.
    if (missing) return std::vector<NamedValue>{};
    return error(text.error().message());
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
  // catches.
  const Json doc = Json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_array())
    return error("the registry key file " + file.string() + " is damaged");
  std::vector<NamedValue> values;
  for (const Json& v : doc["values"]) {
    // One bad entry fails the whole load. If it were skipped, the next set() would save the list
    // without it and lose the value for good.
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string() || !v.contains("type") ||
        !v["type"].is_number_unsigned() || !v.contains("data") || !v["data"].is_string())
      return error("the registry key file " + file.string() + " is damaged");
    auto data = bytes_of_hex(v["data"].get<std::string>());
    if (!data) return error("the registry key file " + file.string() + " is damaged");
    values.push_back(
        {v["name"].get<std::string>(), Value{static_cast<ValueType>(v["type"].get<std::uint32_t>()), *data}});
  }
  return values;
}

Result<void> save(const std::filesystem::path& file, const std::vector<NamedValue>& values) {
  Json list = Json::array();
  for (const auto& v : values) {
    Json item = Json::object();
    item["name"] = v.name;
    item["type"] = static_cast<std::uint32_t>(v.value.type);
    item["data"] = hex_of(v.value.data);
    list.push_back(std::move(item));
  }
  Json doc = Json::object();
  doc["values"] = std::move(list);
  AtomicWriteOptions options;
  options.sibling_suffix = ".partial";
  options.mode = 0600;
  // The `replace` handler writes U+FFFD for bytes of a name that are not UTF-8, where the default
  // would throw. The data is hex and is not affected.
  return write_file_atomic(file, doc.dump(2, ' ', false, Json::error_handler_t::replace), options);
}

// Changes of one key are serialised across processes by a lock file beside
// it; the wait is short because a change holds it for one small write.
Result<FileLock> lock_key(const std::filesystem::path& file) {
  // The steady clock keeps the five seconds right when the system's time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    FileLock::Attempt attempt{};
    auto lock = FileLock::try_lock(file.string() + ".lock", &attempt);
    if (!lock) return lock;
    // try_lock() also succeeds when the lock is held elsewhere, returning an empty lock, so
    // `attempt` has to be looked at before the lock is handed out.
    if (attempt == FileLock::Attempt::acquired) return lock;
    if (std::chrono::steady_clock::now() >= deadline)
      return error("the registry key " + file.string() + " stayed locked by another program");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Result<void> ensure_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return error("could not create " + dir.string() + ": " + ec.message());
  return {};
}

}  // namespace

std::optional<std::filesystem::path> default_root() {
  auto base = roaming_app_data();
  if (!base) return std::nullopt;
  return *base / "registry";
}

std::filesystem::path Store::key_file(std::string_view key) const {
  // Each key's name becomes one file name: ASCII folded to lower case (keys
  // compare so on Windows), every byte outside [a-z0-9.-] written as %XX,
  // so '\' and '/' can never leave the store.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string name;
  for (char raw : key) {
    const char c = lower(raw);
    // A leading dot is escaped, so ".." becomes "%2E." and not a step up. '%' is escaped too,
    // which keeps different keys in different files: "Software\App" becomes "software%5Capp.json".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || (c == '.' && !name.empty());
    if (plain) {
      name += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      name += '%';
      name += digits[b >> 4];
      name += digits[b & 15];
    }
  }
  return root_ / "HKCU" / (name + ".json");
}

// Tells two cases apart: an error when the file cannot be read or is damaged, and an empty
// optional when the key or the value does not exist.
Result<std::optional<Value>> Store::get(std::string_view key, std::string_view name) const {
  auto values = load(key_file(key));
  if (!values) return error(values.error().message());
  for (const auto& v : *values)
    if (same_name(v.name, name)) return std::optional<Value>(v.value);
  return std::optional<Value>();
}

Result<void> Store::set(std::string_view key, std::string_view name, const Value& value) {
  const auto file = key_file(key);
  // The folder must exist before lock_key(), which creates its lock file there.
  if (auto made = ensure_dir(file.parent_path()); !made) return made;
  auto lock = lock_key(file);
  if (!lock) return error(lock.error().message());
  // Loaded after the lock is taken, so the list includes what the last writer saved. `lock` is
  // held until the function returns, past the save.
  auto values = load(file);
  if (!values) return error(values.error().message());
  bool replaced = false;
  for (auto& v : *values) {
    if (same_name(v.name, name)) {
      // Just the value changes; the name keeps the spelling it was first stored with. A new name
      // goes to the end of the list.
      v.value = value;
      replaced = true;
    }
  }
  if (!replaced) values->push_back({std::string(name), value});
  return save(file, *values);
}

Result<bool> Store::remove(std::string_view key, std::string_view name) {
  const auto file = key_file(key);
  std::error_code ec;
  // Checked before locking, since a key never written may have no folder to hold the lock file.
  if (!std::filesystem::exists(file, ec)) return false;
  auto lock = lock_key(file);
  if (!lock) return error(lock.error().message());
  auto values = load(file);
  if (!values) return error(values.error().message());
  const auto before = values->size();
  std::erase_if(*values, [&](const NamedValue& v) { return same_name(v.name, name); });
  // Nothing matched, so the file is left as it is.
  if (values->size() == before) return false;
  if (auto saved = save(file, *values); !saved) return error(saved.error().message());
  return true;
}

// The names come in the order of the file and in their stored spelling.
Result<std::vector<std::string>> Store::names(std::string_view key) const {
  auto values = load(key_file(key));
  if (!values) return error(values.error().message());
  std::vector<std::string> out;
  for (const auto& v : *values) out.push_back(v.name);
  return out;
}

// The stored data includes the closing zero unit that utf16le_string_bytes() adds.
Result<void> Store::set_string(std::string_view key, std::string_view name, std::string_view text) {
  return set(key, name, Value{ValueType::sz, utf16le_string_bytes(text)});
}

}  // namespace tivra::platform::registry
