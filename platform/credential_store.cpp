/*
 * Keeps each credential as a JSON file in a private folder of the user, with the secret written as
 * hex. Writing validates the credential, prepares the folder and replaces the file atomically;
 * reading and removing validate the lookup, then treat a missing folder like a missing credential.
 * The file name comes from target and type alone, so all three operations arrive at the same file,
 * and reading compares both with what the file says. The store object holds just the folder path;
 * without one, valid requests fail with no_session.
 */
#include "platform/credential_store.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/atomic_file.h"
#include "platform/credential_rules.h"
#include "platform/paths.h"

namespace tivra::platform {

namespace {

using credential_rules::check_credential;
using credential_rules::check_lookup;
using credential_rules::failure;

// Longest escaped target kept readable in a file name; longer ones are
// named by their digest, so every name stays within the system's limit.
constexpr std::size_t max_readable_name = 160;
// A stored file is a few kilobytes at most; anything far larger is not ours.
constexpr std::uintmax_t max_file_bytes = 64 * 1024;

CredentialError os_failure(std::string_view what, const std::filesystem::path& path, int err) {
  return failure(CredentialFailure::failed, fmt::format("{} {}: {}", what, path.string(), std::strerror(err)));
}

CredentialError no_folder() {
  return failure(CredentialFailure::no_session,
                 "no folder for this user's credentials (LOCALAPPDATA, XDG_DATA_HOME and HOME are unset)");
}

// '/' is outside this set, so a target cannot lead out of the folder. '%' and '#' are outside it
// too, which keeps an escaped name from being mistaken for another escape or for a digest name.
bool safe_file_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  std::string out;
  for (unsigned i = 0; i < size; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

// "<type>-<target with unsafe bytes as %XX>.cred", or "<type>-#<digest>.cred"
// when that would be long. The type prefix means no name is "." or "..".
std::string file_name(std::string_view target, std::uint32_t type) {
  // Type 1 with target "a/b" becomes "1-a%2Fb.cred".
  std::string escaped;
  for (const char ch : target) {
    // char may be signed, and a byte above 0x7F would then be formatted as a negative number.
    const auto c = static_cast<unsigned char>(ch);
    if (safe_file_byte(c)) escaped += ch;
    else escaped += fmt::format("%{:02X}", c);
  }
  // The escaped length counts, not the original: 54 unsafe bytes grow to 162 characters and switch
  // to the digest, which takes 65 with its '#'.
  if (escaped.size() > max_readable_name) escaped = "#" + sha256_hex(target);
  return fmt::format("{}-{}.cred", type, escaped);
}

// The folder must be a real folder of this user that nobody else may enter;
// one that others may enter is closed again, one of another user refused.
CredentialResult<void> check_folder(const std::filesystem::path& folder, bool* missing) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link put in the folder's place fails the directory
  // test below instead of being followed.
  if (::lstat(folder.c_str(), &st) != 0) {
    // Absence is a success only for callers that pass `missing`; ensure_folder passes null,
    // because after its mkdir the folder has to exist.
    if (errno == ENOENT && missing != nullptr) {
      *missing = true;
      return {};
    }
    return os_failure("could not look at the credential folder", folder, errno);
  }
  if (!S_ISDIR(st.st_mode))
    return failure(CredentialFailure::failed, fmt::format("the credential folder {} is not a folder", folder.string()));
  if (st.st_uid != ::geteuid())
    return failure(CredentialFailure::failed,
                   fmt::format("the credential folder {} belongs to another user", folder.string()));
  // The mask picks the group and other bits: 0755 & 077 is 055, so the mode is reset, while 0700
  // gives 0 and is left alone.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return os_failure("could not close the credential folder", folder, errno);
  return {};
}

CredentialResult<void> ensure_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec)
    return failure(CredentialFailure::failed,
                   fmt::format("could not create {}: {}", folder.parent_path().string(), ec.message()));
  // EEXIST is accepted because the folder is usually there already, or another program may have
  // just made it; check_folder then judges whatever stands at that path.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return os_failure("could not create the credential folder", folder, errno);
  return check_folder(folder, nullptr);
}

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // Reserving the full length keeps the string from growing in steps, which would leave parts of
  // the secret in released memory.
  out.reserve(bytes.size() * 2);
  for (const auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

// Accepts lower case only, matching what hex_of writes; 'A' gives -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses hex_of: "4f" gives 4 << 4 | 15, which is 79. An odd length or a foreign character
// yields no value, and bytes already decoded are wiped first. An empty text is valid and gives an
// empty blob.
std::optional<std::vector<std::uint8_t>> bytes_of(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_value(hex[2 * i]);
    const int lo = hex_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      wipe(out);
      return std::nullopt;
    }
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return out;
}

// The member names must match those credential_of looks up. The result contains the secret as hex,
// so the caller has to wipe it.
std::string file_text(const Credential& c) {
  std::string hex = hex_of(c.blob);
  std::string out;
  json::ObjectWriter w(out);
  w.u64_field("type", c.type)
      .u64_field("flags", c.flags)
      .string_field("targetName", c.target_name)
      .string_field("userName", c.user_name)
      .u64_field("persist", c.persist)
      .string_field("targetAlias", c.target_alias)
      .string_field("comment", c.comment)
      .string_field("blob", hex);
  w.close();
  wipe(hex);
  return out;
}

std::optional<std::string> text_member(const json::Value& v, const char* key) {
  auto it = v.find(key);
  if (it == v.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Negative numbers and fractions are not unsigned numbers in the parsed value and are refused. The
// range test comes before the cast, so 4294967296 is refused instead of turning into 0.
std::optional<std::uint32_t> u32_member(const json::Value& v, const char* key) {
  auto it = v.find(key);
  if (it == v.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

// Every member that file_text writes is required and there are no defaults, so a file lacking one
// is reported by read as damaged. The values are passed by position and must follow the field
// order of Credential.
std::optional<Credential> credential_of(const json::Value& v) {
  if (!v.is_object()) return std::nullopt;
  auto type = u32_member(v, "type");
  auto flags = u32_member(v, "flags");
  auto persist = u32_member(v, "persist");
  auto target = text_member(v, "targetName");
  auto user = text_member(v, "userName");
  auto alias = text_member(v, "targetAlias");
  auto comment = text_member(v, "comment");
  auto hex = text_member(v, "blob");
  if (!type || !flags || !persist || !target || !user || !alias || !comment || !hex) return std::nullopt;
  auto blob = bytes_of(*hex);
  wipe(*hex);
  if (!blob) return std::nullopt;
  return Credential{*type,
                    *flags,
                    std::move(*target),
                    std::move(*user),
                    std::move(*blob),
                    *persist,
                    std::move(*alias),
                    std::move(*comment)};
}

// A sibling name no other writer of this folder uses at the same time: the
// till and the recovery tool may write one credential at once.
std::string sibling_suffix() {
  // The process id separates programs and the atomic counter separates writes within one: process
  // 4321 uses ".4321.0.tmp", then ".4321.1.tmp".
  static std::atomic<unsigned long> counter{0};
  return fmt::format(".{}.{}.tmp", ::getpid(), counter.fetch_add(1));
}

}  // namespace

CredentialStore::CredentialStore(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

// A missing base folder is no error here; it surfaces as no_session when the store is used.
CredentialStore CredentialStore::for_current_user() {
  auto base = local_app_data();
  if (!base) return CredentialStore(std::nullopt);
  return CredentialStore(*base / app_identifier / "credentials");
}

// Empty only when the store has no folder, which is why the methods below test folder_ before they
// dereference the result.
std::optional<std::filesystem::path> CredentialStore::file_for(std::string_view target_name, std::uint32_t type) const {
  if (!folder_) return std::nullopt;
  return *folder_ / file_name(target_name, type);
}

CredentialResult<void> CredentialStore::write(const Credential& credential) const {
  if (auto checked = check_credential(credential); !checked) return checked;
  if (!folder_) return no_folder();
  if (auto checked = ensure_folder(*folder_); !checked) return checked;
  const auto path = *file_for(credential.target_name, credential.type);
  std::string text = file_text(credential);
  // The write options hold only a view of the suffix, so this string has to outlive the call.
  const std::string suffix = sibling_suffix();
  auto written = write_file_atomic(path, text, {.sibling_suffix = suffix, .mode = 0600});
  // Wiped before the result is examined, so success and failure both pass through it.
  wipe(text);
  if (!written) return failure(CredentialFailure::failed, written.error().message());
  return {};
}

CredentialResult<Credential> CredentialStore::read(std::string_view target_name, std::uint32_t type) const {
  if (auto checked = check_lookup(target_name, type); !checked) return checked.error();
  if (!folder_) return no_folder();
  bool missing = false;
  if (auto checked = check_folder(*folder_, &missing); !checked) return checked.error();
  if (missing) return failure(CredentialFailure::not_found, "no such credential");
  const auto path = *file_for(target_name, type);
  std::error_code ec;
  // The size is looked up first so that an oversized file is refused without being loaded.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec == std::errc::no_such_file_or_directory) return failure(CredentialFailure::not_found, "no such credential");
  if (ec)
    return failure(CredentialFailure::failed, fmt::format("could not look at {}: {}", path.string(), ec.message()));
  if (size > max_file_bytes)
    return failure(CredentialFailure::failed, fmt::format("the credential file {} is too large", path.string()));
  // Another program may remove the file after its size was read; that still counts as not found,
  // not as a failure.
  bool gone = false;
  auto text = read_file(path, &gone);
  if (gone) return failure(CredentialFailure::not_found, "no such credential");
  if (!text) return failure(CredentialFailure::failed, text.error().message());
  auto value = json::parse(*text, 4);
  wipe(*text);
  std::optional<Credential> credential;
  if (value) {
    credential = credential_of(*value);
    // The parsed value has its own copy of the hex text, separate from the file text wiped above.
    if (auto it = value->find("blob"); value->is_object() && it != value->end() && it->is_string())
      wipe(it->get_ref<std::string&>());
  }
  // A file copied or renamed to another credential's name can parse well and still carry the wrong
  // target or type, so both are compared with the request.
  if (!credential || credential->target_name != target_name || credential->type != type)
    return failure(CredentialFailure::failed, fmt::format("the credential file {} is damaged", path.string()));
  return std::move(*credential);
}

CredentialResult<void> CredentialStore::remove(std::string_view target_name, std::uint32_t type) const {
  if (auto checked = check_lookup(target_name, type); !checked) return checked;
  if (!folder_) return no_folder();
  bool missing = false;
  if (auto checked = check_folder(*folder_, &missing); !checked) return checked;
  if (missing) return failure(CredentialFailure::not_found, "no such credential");
  const auto path = *file_for(target_name, type);
  // There is no look at the file beforehand: unlink itself tells whether it existed, so of two
  // programs removing it at once one succeeds and the other gets not found.
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return failure(CredentialFailure::not_found, "no such credential");
    return os_failure("could not remove", path, errno);
  }
  // Without this flush the removed entry could be back after a power cut. An error here comes
  // after the unlink, so the file is already gone from the folder.
  auto synced = sync_dir(*folder_);
  if (!synced) return failure(CredentialFailure::failed, synced.error().message());
  return {};
}

}  // namespace tivra::platform
