// The rules of a credential that hold on every system, checked before the
// store is touched, and the wiping of secrets.
#include "platform/credential_rules.h"

#include <fmt/format.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <string.h>
#endif

#include "core/utf8.h"

namespace tivra::platform {

// A plain memset just before a buffer is released may be dropped by the compiler as a dead store;
// these two calls are specified not to be.
void wipe_bytes(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
#if defined(_WIN32)
  ::SecureZeroMemory(data, size);
#else
  ::explicit_bzero(data, size);
#endif
}

// The bytes must be overwritten before clear(), because afterwards size() is 0 and nothing would
// be wiped.
void wipe(std::string& text) {
  wipe_bytes(text.data(), text.size());
  text.clear();
}

void wipe(std::vector<std::uint8_t>& bytes) {
  wipe_bytes(bytes.data(), bytes.size());
  bytes.clear();
}

// Returns the first breach found, so the order of the tests decides which one is reported. Sizes
// are in bytes and the limits are inclusive: a value exactly at its limit passes. Of the texts
// only the target must not be empty; that breach carries limit 0 and the `empty` mark to tell it
// from an overlong one.
std::optional<CredentialLimitBreach> check_credential_limits(std::string_view target_name, std::string_view user_name,
                                                             std::string_view target_alias, std::string_view comment,
                                                             std::size_t blob_size) {
  if (user_name.size() > credential_max_user_name) return CredentialLimitBreach{"user", credential_max_user_name};
  if (target_name.empty()) return CredentialLimitBreach{"target", 0, true};
  if (target_name.size() > credential_max_target_name)
    return CredentialLimitBreach{"target", credential_max_target_name};
  if (target_alias.size() > credential_max_target_alias)
    return CredentialLimitBreach{"target alias", credential_max_target_alias};
  if (comment.size() > credential_max_comment) return CredentialLimitBreach{"comment", credential_max_comment};
  if (blob_size > credential_max_blob) return CredentialLimitBreach{"blob", credential_max_blob};
  return std::nullopt;
}

namespace credential_rules {

CredentialError failure(CredentialFailure kind, std::string detail) { return {kind, std::move(detail)}; }

namespace {

// A zero byte is valid UTF-8, so it needs its own test; a reader of C strings would take it for
// the end of the text.
bool is_text(std::string_view s) { return utf8::is_valid(s) && s.find('\0') == std::string_view::npos; }

CredentialResult<void> check_text(std::string_view attribute, std::string_view value) {
  if (is_text(value)) return {};
  return failure(CredentialFailure::invalid_parameter, fmt::format("the {} is not UTF-8 text", attribute));
}

}  // namespace

CredentialResult<void> check_type(std::uint32_t type) {
  if (type >= credential_type_generic && type <= credential_type_maximum) return {};
  return failure(CredentialFailure::invalid_parameter, fmt::format("there is no credential type {}", type));
}

// Stops at the first failure. Lengths are tested before the text, so the UTF-8 scan runs only over
// values within their limits. The blob is checked for size alone, since it may hold arbitrary
// bytes.
CredentialResult<void> check_credential(const Credential& c) {
  if (auto checked = check_type(c.type); !checked) return checked;
  if (c.flags != 0)
    return failure(CredentialFailure::invalid_flags, fmt::format("flags {} are not supported", c.flags));
  if (c.persist < credential_persist_session || c.persist > credential_persist_enterprise)
    return failure(CredentialFailure::invalid_parameter, fmt::format("there is no persistence {}", c.persist));
  if (auto breach = check_credential_limits(c.target_name, c.user_name, c.target_alias, c.comment, c.blob.size())) {
    // Tested first because an empty target has limit 0, which would otherwise read as "longer than
    // 0 bytes".
    if (breach->empty) return failure(CredentialFailure::invalid_parameter, "the target name is empty");
    return failure(CredentialFailure::invalid_parameter,
                   fmt::format("the {} is longer than {} bytes", breach->attribute, breach->limit));
  }
  for (const auto& [attribute, value] : {std::pair<std::string_view, std::string_view>{"target name", c.target_name},
                                         {"user name", c.user_name},
                                         {"target alias", c.target_alias},
                                         {"comment", c.comment}})
    if (auto checked = check_text(attribute, value); !checked) return checked;
  return {};
}

// Applies the same target rules as a write does, so a name that could never have been stored is
// reported as an invalid parameter instead of as not found.
CredentialResult<void> check_lookup(std::string_view target_name, std::uint32_t type) {
  if (auto checked = check_type(type); !checked) return checked;
  if (target_name.empty() || target_name.size() > credential_max_target_name)
    return failure(CredentialFailure::invalid_parameter, "the target name is empty or too long");
  return check_text("target name", target_name);
}

}  // namespace credential_rules
}  // namespace tivra::platform
