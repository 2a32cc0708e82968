// The checks both credential stores (the file store of our own and the
// Windows credential manager) make before they touch anything, so a bad
// credential fails the same way, with the same words, on either system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/credential_store.h"

namespace tivra::platform::credential_rules {

CredentialError failure(CredentialFailure kind, std::string detail);

CredentialResult<void> check_type(std::uint32_t type);
// The whole credential, before it is written.
CredentialResult<void> check_credential(const Credential& c);
// A target and a type, before one is read or removed.
CredentialResult<void> check_lookup(std::string_view target_name, std::uint32_t type);

}  // namespace tivra::platform::credential_rules
