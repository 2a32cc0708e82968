// Where PIN verifier records are kept: one account of the user's credential
// store each, under one service name. `VerifierStore` is what the PIN
// operations work against, so they can be tested without the store; a
// `CredentialAccount` is the real one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/credential_store.h"

namespace tivra::offline_unlock {

inline constexpr std::string_view service_name = "com.grendlaft.tivra.offline-unlock";
// The record the till's offline unlock checks.
inline constexpr std::string_view pin_verifier_account = "pin-verifier";
// The copy written with it, which the recovery tool checks.
inline constexpr std::string_view recovery_verifier_account = "recovery-verifier";

class VerifierStore {
 public:
  virtual ~VerifierStore() = default;
  // The stored text, or none when nothing is stored.
  virtual Result<std::optional<std::string>> get() = 0;
  // Stores the text, replacing what was there.
  virtual Result<void> set(std::string_view text) = 0;
  // Removes the stored text; nothing stored counts as success.
  virtual Result<void> remove() = 0;
};

// The credential-store entry of one account, without its blob: generic, no
// flags, target "<account>.<service>", user name the account, enterprise
// persistence, no alias, an informational comment. Fails only when an
// attribute breaks the store's limits.
Result<platform::Credential> credential_entry(std::string_view account);

// The operations of an account on a credential store. The record text is
// kept as UTF-16 code units, little-endian, without a terminating zero, as
// the system store keeps a password.
Result<std::optional<std::string>> get_credential(const platform::CredentialStore& store, std::string_view account);
Result<void> set_credential(const platform::CredentialStore& store, std::string_view account, std::string_view text);
Result<void> delete_credential(const platform::CredentialStore& store, std::string_view account);

class CredentialAccount : public VerifierStore {
 public:
  CredentialAccount(std::shared_ptr<const platform::CredentialStore> store, std::string account)
      : store_(std::move(store)), account_(std::move(account)) {}

  Result<std::optional<std::string>> get() override { return get_credential(*store_, account_); }
  Result<void> set(std::string_view text) override { return set_credential(*store_, account_, text); }
  Result<void> remove() override { return delete_credential(*store_, account_); }

  const std::string& account() const { return account_; }

 private:
  std::shared_ptr<const platform::CredentialStore> store_;
  std::string account_;
};

}  // namespace tivra::offline_unlock
