// Registry values on Windows: the system's registry itself, under the hive
// the store was made for (HKEY_CURRENT_USER, or HKEY_LOCAL_MACHINE for what
// an installer for every user wrote). Each call opens the key for what it
// needs and closes it again; the registry serialises changes on its own,
// so there is no lock of ours. Key and value names go to the system as
// UTF-16, and it compares them without regard to case.
#include "platform/registry_values.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace tivra::platform::registry {
namespace {

using windows::error_text;
using windows::to_wide;

constexpr const wchar_t* current_user = L"HKEY_CURRENT_USER";
constexpr const wchar_t* local_machine = L"HKEY_LOCAL_MACHINE";

// The open key, closed on every path.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

Result<HKEY> hive_of(const std::filesystem::path& root) {
  if (_wcsicmp(root.c_str(), current_user) == 0) return HKEY_CURRENT_USER;
  if (_wcsicmp(root.c_str(), local_machine) == 0) return HKEY_LOCAL_MACHINE;
  return error("not a registry hive: " + root.string());
}

std::string failure(const char* what, std::string_view key, std::string_view name, LSTATUS code) {
  std::string text =
      std::string("could not ") + what + " the registry value " + std::string(name) + " of " + std::string(key);
  return text + ": " + error_text(static_cast<unsigned long>(code));
}

// Opens the key for `access`; a key that does not exist is no error but an
// empty Key.
Result<void> open(const std::filesystem::path& root, std::string_view key, REGSAM access, Key& opened) {
  auto hive = hive_of(root);
  if (!hive) return error(hive.error().message());
  const LSTATUS rc = ::RegOpenKeyExW(*hive, to_wide(key).c_str(), 0, access, opened.out());
  if (rc == ERROR_FILE_NOT_FOUND) return {};
  if (rc != ERROR_SUCCESS) return error(failure("open", key, "", rc));
  return {};
}

}  // namespace

std::optional<std::filesystem::path> default_root() { return std::filesystem::path(current_user); }

Result<std::optional<Value>> Store::get(std::string_view key, std::string_view name) const {
  Key opened;
  if (auto r = open(root_, key, KEY_QUERY_VALUE, opened); !r) return error(r.error().message());
  if (opened.get() == nullptr) return std::optional<Value>();
  const std::wstring value_name = to_wide(name);
  std::string data;
  for (;;) {
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS rc = ::RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, &type,
                                          data.empty() ? nullptr : reinterpret_cast<BYTE*>(data.data()), &size);
    if (rc == ERROR_FILE_NOT_FOUND) return std::optional<Value>();
    // A first call with no buffer answers the size; a value that grew
    // between the two calls answers ERROR_MORE_DATA and is read again.
    if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && data.empty() && size > 0)) {
      data.resize(size);
      continue;
    }
    if (rc != ERROR_SUCCESS) return error(failure("read", key, name, rc));
    data.resize(size);
    return std::optional<Value>(Value{static_cast<ValueType>(type), std::move(data)});
  }
}

Result<void> Store::set(std::string_view key, std::string_view name, const Value& value) {
  auto hive = hive_of(root_);
  if (!hive) return error(hive.error().message());
  Key opened;
  const LSTATUS made = ::RegCreateKeyExW(*hive, to_wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE, nullptr, opened.out(), nullptr);
  if (made != ERROR_SUCCESS) return error(failure("create the key for", key, name, made));
  const LSTATUS rc =
      ::RegSetValueExW(opened.get(), to_wide(name).c_str(), 0, static_cast<DWORD>(value.type),
                       reinterpret_cast<const BYTE*>(value.data.data()), static_cast<DWORD>(value.data.size()));
  if (rc != ERROR_SUCCESS) return error(failure("write", key, name, rc));
  return {};
}

Result<bool> Store::remove(std::string_view key, std::string_view name) {
  Key opened;
  if (auto r = open(root_, key, KEY_SET_VALUE, opened); !r) return error(r.error().message());
  if (opened.get() == nullptr) return false;
  const LSTATUS rc = ::RegDeleteValueW(opened.get(), to_wide(name).c_str());
  if (rc == ERROR_FILE_NOT_FOUND) return false;
  if (rc != ERROR_SUCCESS) return error(failure("remove", key, name, rc));
  return true;
}

Result<std::vector<std::string>> Store::names(std::string_view key) const {
  Key opened;
  if (auto r = open(root_, key, KEY_QUERY_VALUE, opened); !r) return error(r.error().message());
  std::vector<std::string> out;
  if (opened.get() == nullptr) return out;
  DWORD longest = 0;
  const LSTATUS info = ::RegQueryInfoKeyW(opened.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          &longest, nullptr, nullptr, nullptr);
  if (info != ERROR_SUCCESS) return error(failure("list", key, "names", info));
  std::wstring buffer(longest + 1, L'\0');
  for (DWORD i = 0;; ++i) {
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS rc = ::RegEnumValueW(opened.get(), i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return error(failure("list", key, "names", rc));
    out.push_back(windows::from_wide(std::wstring_view(buffer.data(), size)));
  }
  return out;
}

Result<void> Store::set_string(std::string_view key, std::string_view name, std::string_view text) {
  return set(key, name, Value{ValueType::sz, utf16le_string_bytes(text)});
}

}  // namespace tivra::platform::registry
