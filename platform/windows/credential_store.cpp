// The credential store on Windows: the system's credential manager
// (CredWriteW, CredReadW, CredDeleteW), whose generic credentials the till
// and the recovery tool of one user share. The folder a store is made with
// only says whether the user has a session to keep credentials in; nothing
// is written there. Every copy of a secret this layer makes is wiped, and
// the system's own copy too, before it is handed back to CredFree.
#include "platform/credential_store.h"

#include <windows.h>

#include <wincred.h>

#include <fmt/format.h>

#include "platform/credential_rules.h"
#include "platform/paths.h"
#include "platform/windows/wide_text.h"

namespace tivra::platform {

namespace {

using credential_rules::check_credential;
using credential_rules::check_lookup;
using credential_rules::failure;
using windows::from_wide;
using windows::to_wide;

CredentialError no_session() {
  return failure(CredentialFailure::no_session, "no credential store for this user (LOCALAPPDATA is unset)");
}

// The system's error as the kind of the same meaning.
CredentialError system_failure(const char* what, DWORD code) {
  const std::string detail = fmt::format("{}: {}", what, windows::error_text(code));
  switch (code) {
    case ERROR_NOT_FOUND:
      return failure(CredentialFailure::not_found, "no such credential");
    case ERROR_NO_SUCH_LOGON_SESSION:
      return failure(CredentialFailure::no_session, detail);
    case ERROR_INVALID_PARAMETER:
      return failure(CredentialFailure::invalid_parameter, detail);
    case ERROR_INVALID_FLAGS:
      return failure(CredentialFailure::invalid_flags, detail);
    default:
      return failure(CredentialFailure::failed, detail);
  }
}

// The system's copy of a read credential, wiped and freed on every path.
class SystemCopy {
 public:
  SystemCopy() = default;
  SystemCopy(const SystemCopy&) = delete;
  SystemCopy& operator=(const SystemCopy&) = delete;
  ~SystemCopy() {
    if (credential_ == nullptr) return;
    wipe_bytes(credential_->CredentialBlob, credential_->CredentialBlobSize);
    ::CredFree(credential_);
  }
  PCREDENTIALW* out() { return &credential_; }
  const CREDENTIALW* operator->() const { return credential_; }

 private:
  PCREDENTIALW credential_ = nullptr;
};

std::string text_of(const wchar_t* text) { return text == nullptr ? std::string() : from_wide(text); }

}  // namespace

CredentialStore::CredentialStore(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

CredentialStore CredentialStore::for_current_user() {
  auto base = local_app_data();
  if (!base) return CredentialStore(std::nullopt);
  return CredentialStore(*base / app_identifier / "credentials");
}

CredentialResult<void> CredentialStore::write(const Credential& credential) const {
  if (auto checked = check_credential(credential); !checked) return checked;
  if (!folder_) return no_session();
  std::wstring target = to_wide(credential.target_name);
  std::wstring user = to_wide(credential.user_name);
  std::wstring alias = to_wide(credential.target_alias);
  std::wstring comment = to_wide(credential.comment);
  CREDENTIALW entry{};
  entry.Type = credential.type;
  entry.Flags = credential.flags;
  entry.TargetName = target.data();
  entry.UserName = user.empty() ? nullptr : user.data();
  entry.TargetAlias = alias.empty() ? nullptr : alias.data();
  entry.Comment = comment.empty() ? nullptr : comment.data();
  entry.Persist = credential.persist;
  entry.CredentialBlobSize = static_cast<DWORD>(credential.blob.size());
  // The system copies the blob; it only reads from this pointer.
  entry.CredentialBlob = const_cast<LPBYTE>(credential.blob.data());
  if (!::CredWriteW(&entry, 0)) return system_failure("could not write the credential", ::GetLastError());
  return {};
}

CredentialResult<Credential> CredentialStore::read(std::string_view target_name, std::uint32_t type) const {
  if (auto checked = check_lookup(target_name, type); !checked) return checked.error();
  if (!folder_) return no_session();
  SystemCopy found;
  if (!::CredReadW(to_wide(target_name).c_str(), type, 0, found.out()))
    return system_failure("could not read the credential", ::GetLastError());
  Credential out;
  out.type = found->Type;
  out.flags = found->Flags;
  out.target_name = text_of(found->TargetName);
  out.user_name = text_of(found->UserName);
  out.target_alias = text_of(found->TargetAlias);
  out.comment = text_of(found->Comment);
  out.persist = found->Persist;
  if (found->CredentialBlobSize > credential_max_blob)
    return failure(CredentialFailure::failed, "the stored credential's blob is larger than a credential's limit");
  out.blob.assign(found->CredentialBlob, found->CredentialBlob + found->CredentialBlobSize);
  return out;
}

CredentialResult<void> CredentialStore::remove(std::string_view target_name, std::uint32_t type) const {
  if (auto checked = check_lookup(target_name, type); !checked) return checked;
  if (!folder_) return no_session();
  if (!::CredDeleteW(to_wide(target_name).c_str(), type, 0))
    return system_failure("could not remove the credential", ::GetLastError());
  return {};
}

}  // namespace tivra::platform
