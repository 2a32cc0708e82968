// The user's credential store: small secrets of the programs (the offline PIN
// verifiers), each looked up by its target name and its type.
//
// On Windows this is the system's credential manager (windows/credential_store.cpp).
// On Linux it is a store
// of our own with the same rules: one file per credential in a folder that
// only the user may enter (0700), each file readable by the user alone
// (0600) and replaced whole through a sibling and a rename, so the till and
// the recovery tool, which share no lock, always read a complete credential.
// The file name is the type and the target with every byte outside
// [A-Za-z0-9._-] written as %XX (a digest of the target when that would be
// too long), so no target text can reach outside the folder. The blob is kept byte for byte, as the
// system store keeps it; what it holds is the caller's affair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace tivra::platform {

inline constexpr std::uint32_t credential_type_generic = 1;
inline constexpr std::uint32_t credential_type_maximum = 7;
inline constexpr std::uint32_t credential_persist_session = 1;
inline constexpr std::uint32_t credential_persist_local_machine = 2;
inline constexpr std::uint32_t credential_persist_enterprise = 3;

// The limits of one credential. Texts are measured in bytes of UTF-8, the
// blob in bytes.
inline constexpr std::size_t credential_max_user_name = 513;
inline constexpr std::size_t credential_max_target_name = 32'767;
inline constexpr std::size_t credential_max_target_alias = 256;
inline constexpr std::size_t credential_max_comment = 256;
inline constexpr std::size_t credential_max_blob = 2'560;

struct Credential {
  std::uint32_t type = credential_type_generic;
  std::uint32_t flags = 0;
  std::string target_name;
  std::string user_name;
  std::vector<std::uint8_t> blob;
  std::uint32_t persist = credential_persist_enterprise;
  std::string target_alias;
  std::string comment;
};

// The first limit a credential's attributes break, if any. `attribute` is
// "target", "user", "target alias", "comment" or "blob"; `empty` marks an
// empty target name, which no credential may have.
struct CredentialLimitBreach {
  std::string attribute;
  std::size_t limit = 0;
  bool empty = false;
};
std::optional<CredentialLimitBreach> check_credential_limits(std::string_view target_name, std::string_view user_name,
                                                             std::string_view target_alias, std::string_view comment,
                                                             std::size_t blob_size);

// Why a call of the store failed. Each kind stands for the system store's
// error of the same meaning; `detail` says what happened on this machine.
enum class CredentialFailure {
  not_found,          // no credential with this target and type
  no_session,         // no folder for this user's credentials can be named
  invalid_parameter,  // an attribute breaks a limit, or is not UTF-8 text
  invalid_flags,      // flags other than 0
  failed,             // the file system refused, or a stored file is damaged
};

struct CredentialError {
  CredentialFailure kind = CredentialFailure::failed;
  std::string detail;
  const std::string& message() const { return detail; }
};

// A value of the store, or why the call failed.
template <class T>
using CredentialResult = Expected<T, CredentialError>;

// Overwrites `size` bytes at `data` with zeros in a way the compiler keeps.
void wipe_bytes(void* data, std::size_t size);
void wipe(std::string& text);
void wipe(std::vector<std::uint8_t>& bytes);

class CredentialStore {
 public:
  // A store kept in `folder`; without a folder every call fails with
  // no_session. On Windows the credentials are the system's, whatever the
  // folder: it only says that the user has somewhere to keep them.
  explicit CredentialStore(std::optional<std::filesystem::path> folder);

  // The store of the user who runs the program: "credentials" in the
  // identifier's folder under the local application-data folder.
  static CredentialStore for_current_user();

  const std::optional<std::filesystem::path>& folder() const { return folder_; }

  // Writes the credential, replacing the one with the same target and type.
  // Nothing is written when an attribute breaks a limit.
  CredentialResult<void> write(const Credential& credential) const;

  // The credential with this target and type, or an error (not_found when
  // there is none).
  CredentialResult<Credential> read(std::string_view target_name, std::uint32_t type) const;

  // Removes the credential with this target and type (not_found when there
  // is none).
  CredentialResult<void> remove(std::string_view target_name, std::uint32_t type) const;

#if !defined(_WIN32)
  // The file that holds the credential with this target and type.
  std::optional<std::filesystem::path> file_for(std::string_view target_name, std::uint32_t type) const;
#endif

 private:
  std::optional<std::filesystem::path> folder_;
};

}  // namespace tivra::platform
